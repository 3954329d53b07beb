# What the Linux and the Windows VST3 host tests share: JUCE's VST3 hosting alone, and the paths
# of the bundle to load and of the folder for pictures, as definitions. pathPrefix goes before
# both paths (Wine's "Z:" for the Windows build, which names the Linux file system so). JUCE
# stores the artefact path with generator expressions of its own (output directory, product
# name), so it is evaluated in the plug-in's context.
function(ostrel_configure_host_test_program target pathPrefix)
    target_compile_definitions(${target}
        PRIVATE
            JUCE_PLUGINHOST_VST3=1
            JUCE_PLUGINHOST_AU=0
            JUCE_PLUGINHOST_LADSPA=0
            JUCE_PLUGINHOST_LV2=0
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_DISPLAY_SPLASH_SCREEN=0
            OSTREL_HOST_TEST_BUNDLE="${pathPrefix}$<TARGET_GENEX_EVAL:Ostrel_VST3,$<TARGET_PROPERTY:Ostrel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            OSTREL_HOST_TEST_ARTIFACTS="${pathPrefix}${CMAKE_BINARY_DIR}/artifacts")

    add_dependencies(${target} Ostrel_VST3)
endfunction()

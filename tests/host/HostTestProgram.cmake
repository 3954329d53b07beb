# What the Linux and the Windows VST3 host tests share: the test sources that need no X11 (identity,
# parameters, layouts, state, processing) with the hosted plug-in they drive, JUCE's VST3 hosting
# alone, GoogleTest, and the paths of the bundle to load and of the folder for pictures, as
# definitions. pathPrefix goes before both paths (Wine's "Z:" for the Windows build, which names
# the Linux file system so).
function(ostrel_configure_host_test_program target pathPrefix)
    target_sources(${target}
        PRIVATE
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HostedOstrel.cpp"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ComponentState.cpp"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HostDescriptionTests.cpp"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HostParameterTests.cpp"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HostLayoutTests.cpp"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HostStateTests.cpp"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HostProcessingTests.cpp")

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
            OSTREL_HOST_TEST_BUNDLE="${pathPrefix}${OSTREL_VST3_BUNDLE}"
            OSTREL_HOST_TEST_ARTIFACTS="${pathPrefix}${CMAKE_BINARY_DIR}/artifacts")

    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_processors
            juce::juce_gui_basics
            juce::juce_events
            juce::juce_recommended_config_flags
            GTest::gtest)

    add_dependencies(${target} Ostrel_VST3)
endfunction()

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Reads what an on-screen window shows back from the X server, child windows included, so that
    a plug-in view embedded into the window is captured as it appears on screen.
*/
class ScreenGrab
{
public:
    /** The area of the peer's window, in the peer's coordinates; an invalid image when the display
        cannot be opened or the area cannot be read.
    */
    static juce::Image grab (const juce::ComponentPeer& peer, juce::Rectangle<int> area);
};

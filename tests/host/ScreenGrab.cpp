/*
 * Captures an area of a window by reading it back from the X server over a connection of its own.
 * Each pixel is converted through the image's colour masks into an opaque JUCE colour. X errors
 * raised while a ScopedErrorHandler lives are ignored, so a failed read gives an invalid image
 * instead of ending the process.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Swallows the error; the failed request then yields no image.
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

/** A window that is not viewable, or an area outside it, makes XGetImage fail; Xlib's default
    handler would end the process for that, so the failure is turned into an empty result instead.
*/
class ScopedErrorHandler
{
public:
    ScopedErrorHandler()
        : previous (XSetErrorHandler (ignoreError))
    {
    }
    ~ScopedErrorHandler() { XSetErrorHandler (previous); }

private:
    XErrorHandler previous;
};

// Counts the trailing zero bits: 0xFF00 gives 8, and a zero mask gives 0.
int lowestSetBit (unsigned long mask)
{
    auto shift = 0;

    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}

// Scales a channel of any bit width to 0..255 with rounding. For mask 0xF800 (shift 11, maximum
// 31), a value of 16 gives (4080 + 15) / 31 = 132. An empty mask yields 0.
juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
{
    const auto maximum = mask >> lowestSetBit (mask);
    const auto value = (pixel & mask) >> lowestSetBit (mask);
    return maximum == 0 ? 0 : (juce::uint8) ((value * 255 + maximum / 2) / maximum);
}

juce::Image toImage (XImage& xImage)
{
    juce::Image image (juce::Image::ARGB, xImage.width, xImage.height, false);

    for (auto y = 0; y < xImage.height; ++y)
    {
        for (auto x = 0; x < xImage.width; ++x)
        {
            const auto pixel = XGetPixel (&xImage, x, y);
            image.setPixelAt (x, y,
                              juce::Colour (channelOf (pixel, xImage.red_mask),
                                            channelOf (pixel, xImage.green_mask),
                                            channelOf (pixel, xImage.blue_mask)));
        }
    }

    return image;
}
} // namespace

juce::Image ScreenGrab::grab (const juce::ComponentPeer& peer, juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const ScopedErrorHandler errorHandler;
    juce::Image image;
    const auto window =
        (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());

    if (auto* xImage =
            XGetImage (display, window, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                       (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = toImage (*xImage);
        XDestroyImage (xImage);
    }

    // Flushes outstanding requests, and any errors they raise, while the ignoring handler is still
    // installed.
    XSync (display, False);
    XCloseDisplay (display);
    return image;
}

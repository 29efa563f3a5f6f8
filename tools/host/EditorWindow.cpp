/*
 * Hosts a VST plug-in's editor in a plain X11 window on its own display connection and drives it
 * for scripted use. The constructor checks that the plug-in has an editor, opens the display, asks
 * for the editor's size, creates a window that is the editor's height plus the host strip, and
 * hands its ID to effEditOpen; only when all of that works is the editor marked open. idleFor
 * pumps effEditIdle, moveEditor and editorPosition work on the plug-in's top-most child window,
 * capture reads the pixels below the strip, and click sends a synthetic press and release to the
 * deepest window under a point. The destructor sends effEditClose while the editor is still marked
 * open, then destroys the window and closes the display.
 */
#include "EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace tarn::host
{

namespace
{
    // Returning 0 makes Xlib ignore the error instead of running its default handler, which prints
    // the error and ends the process.
    int tolerateXErrors (Display*, XErrorEvent*)   { return 0; }
}

struct EditorWindow::Native
{
    Display* display = nullptr;
    Window window = 0;
};

// A negative strip height is treated as no strip.
EditorWindow::EditorWindow (Plugin& p, juce::String& error, int hostStripHeight)
    : native (std::make_unique<Native>()), plugin (p), strip (juce::jmax (0, hostStripHeight))
{
    if ((plugin.effect().flags & effFlagsHasEditor) == 0)
    {
        error = "the plug-in has no editor";
        return;
    }

    // XInitThreads has to run before any other Xlib call in the process to take effect.
    XInitThreads();
    native->display = XOpenDisplay (nullptr);

    if (native->display == nullptr)
    {
        error = "no X display (set DISPLAY, or run under xvfb-run)";
        return;
    }

    XSetErrorHandler (tolerateXErrors);

    ERect* rect = nullptr;
    // The plug-in stores a pointer to its own ERect in rect; if it leaves rect null, width and
    // height stay 0 and the check below fails.
    plugin.dispatch (effEditGetRect, 0, 0, &rect);

    if (rect != nullptr)
    {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }

    if (width <= 0 || height <= 0)
    {
        error = "the editor reports no size";
        return;
    }

    auto* d = native->display;
    const int screen = DefaultScreen (d);
    // The window is the editor's height plus the strip; for example a 300-pixel editor with a
    // 24-pixel strip gives a 324-pixel window.
    native->window = XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, (unsigned) width, (unsigned) (height + strip), 0,
                                          BlackPixel (d, screen), BlackPixel (d, screen));
    XStoreName (d, native->window, "tarnhost");
    XMapWindow (d, native->window);
    // XSync makes the server create and map the window before the plug-in is handed its ID.
    XSync (d, False);

    plugin.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (native->window));

    // The plug-in's framework installs an error handler of its own when it opens its display.
    XSetErrorHandler (tolerateXErrors);
    XSync (d, False);
    // open is set only here, so every early return above leaves the destructor sending no
    // effEditClose.
    open = true;
}

EditorWindow::~EditorWindow()
{
    // effEditClose comes before XDestroyWindow, so the plug-in takes down its child windows while
    // their parent still exists.
    if (open)
        plugin.dispatch (effEditClose);

    if (native->display != nullptr)
    {
        if (native->window != 0)
            XDestroyWindow (native->display, native->window);

        XCloseDisplay (native->display);
    }
}

void EditorWindow::idleFor (int milliseconds, const std::function<void()>& between)
{
    // A do-while runs at least one idle round even for 0 ms; each round sleeps 5 ms on top of the
    // plug-in's own time, so the total is only approximate.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    do
    {
        if (between)
            between();

        plugin.dispatch (effEditIdle);
        XSync (native->display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    while (std::chrono::steady_clock::now() < end);
}

namespace
{
    /** The plug-in's window: the top-most child of the host's window. */
    Window editorWindowIn (Display* d, Window host)
    {
        Window root = 0, parent = 0, * children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        // XQueryTree lists children bottom to top in stacking order, so the last entry is the
        // top-most.
        if (XQueryTree (d, host, &root, &parent, &children, &count) != 0 && count > 0)
            found = children[count - 1];

        if (children != nullptr)
            XFree (children);

        return found;
    }
}

void EditorWindow::moveEditor (int x, int y)
{
    if (! open)
        return;

    if (const auto editor = editorWindowIn (native->display, native->window))
    {
        // The move goes through this host's connection; the idle call afterwards gives the plug-in
        // a chance to react to it.
        XMoveWindow (native->display, editor, x, y);
        XFlush (native->display);
    }

    plugin.dispatch (effEditIdle);
}

juce::Point<int> EditorWindow::editorPosition()
{
    // Syncing first makes the geometry include every request already sent; XGetGeometry reports it
    // relative to the host window, and {-1, -1} means no child or a failed query.
    XSync (native->display, False);
    const auto editor = editorWindowIn (native->display, native->window);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;

    if (editor == 0 || XGetGeometry (native->display, editor, &root, &x, &y, &w, &h, &border, &depth) == 0)
        return { -1, -1 };

    return { x, y };
}

juce::Image EditorWindow::capture()
{
    if (! open)
        return {};

    XSync (native->display, False);
    // Reading starts at y = strip, so the host's strip is left out of the image and the image is
    // exactly the editor's size.
    auto* x = XGetImage (native->display, native->window, 0, strip, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (x == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
        {
            const auto v = XGetPixel (x, px, y);
            // Each pixel value is split as 0xRRGGBB, the layout of a 24-bit TrueColor visual.
            pixels.setPixelColour (px, y, juce::Colour ((juce::uint8) ((v >> 16) & 0xff),
                                                        (juce::uint8) ((v >> 8) & 0xff),
                                                        (juce::uint8) (v & 0xff)));
        }

    XDestroyImage (x);
    return image;
}

void EditorWindow::click (int px, int py)
{
    auto* d = native->display;
    // The point is given in editor coordinates and is shifted down by the strip into host-window
    // coordinates.
    py += strip;

    // Find the deepest window under the point: the plug-in's own component window.
    Window target = native->window, child = 0;
    int tx = px, ty = py;

    // Descends one child at a time until no child contains the point; tx and ty end up as the
    // point in the deepest window's own coordinates.
    for (;;)
    {
        int nx = 0, ny = 0;
        if (! XTranslateCoordinates (d, native->window, target, px, py, &nx, &ny, &child) || child == 0)
        {
            tx = nx;
            ty = ny;
            break;
        }
        target = child;
    }

    for (int type : { ButtonPress, ButtonRelease })
    {
        XEvent e {};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = target;
        e.xbutton.root = RootWindow (d, DefaultScreen (d));
        e.xbutton.x = tx;
        e.xbutton.y = ty;
        // The root coordinates are the host-window point, which match the screen as long as the
        // window sits at 0, 0, where it was created.
        e.xbutton.x_root = px;
        e.xbutton.y_root = py;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        // On release the state includes Button1Mask, since X reports the modifier state from
        // before the event.
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent (d, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XFlush (d);
        // Idling after each event lets the plug-in handle the press before the release arrives.
        idleFor (30);
    }
}

} // namespace tarn::host

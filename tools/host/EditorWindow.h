#pragma once

#include "VstHost.h"
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace tarn::host
{

//==============================================================================
/** A host window for a plug-in's editor on X11: opens the editor with effEditOpen inside a window
    of its own, drives it with effEditIdle, and reads back what the window shows.

    Works on a bare X server without a window manager (Xvfb): X errors from the plug-in's own
    connection are tolerated instead of ending the process, and this connection stays open for the
    window's lifetime, so the server keeps the atoms that the plug-in interned.
*/
class EditorWindow
{
public:
    /** Opens the editor; on failure isOpen() is false and error says why. */
    EditorWindow (Plugin& plugin, juce::String& error);
    ~EditorWindow();

    bool isOpen() const noexcept                   { return open; }
    int getWidth() const noexcept                  { return width; }
    int getHeight() const noexcept                 { return height; }

    /** Calls effEditIdle (the plug-in's timers and repaints run in it) for about the given time,
        calling between() before each idle call. */
    void idleFor (int milliseconds, const std::function<void()>& between = {});

    /** What the window shows now. */
    juce::Image capture();

    /** A mouse click at a point of the editor, as the X server would deliver it. */
    void click (int x, int y);

private:
    struct Native;
    std::unique_ptr<Native> native;
    Plugin& plugin;
    bool open = false;
    int width = 0, height = 0;
};

} // namespace tarn::host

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

    A host window may keep a strip of its own above the editor (as JUCE's plug-in host draws its
    title bar there): the window is then that much taller, and the host places the editor's
    window below the strip with moveEditor(), as such a host does once the editor has opened.
*/
class EditorWindow
{
public:
    /** Opens the editor; on failure isOpen() is false and error says why. */
    EditorWindow (Plugin& plugin, juce::String& error, int hostStripHeight = 0);
    ~EditorWindow();

    bool isOpen() const noexcept                   { return open; }
    int getWidth() const noexcept                  { return width; }
    int getHeight() const noexcept                 { return height; }

    /** Calls effEditIdle (the plug-in's timers and repaints run in it) for about the given time,
        calling between() before each idle call. */
    void idleFor (int milliseconds, const std::function<void()>& between = {});

    /** Moves the editor's window (the plug-in's child of this window) from this host's own
        connection, then lets the editor run once. */
    void moveEditor (int x, int y);

    /** Where the editor's window stands in this window, as the X server has it now. */
    juce::Point<int> editorPosition();

    /** What the window shows now, below the host's strip. */
    juce::Image capture();

    /** A mouse click at a point of the editor, as the X server would deliver it. */
    void click (int x, int y);

    /** Tells the window that the host has closed the plug-in (effClose) with the editor still
        open: the destructor then sends no effEditClose, and the window is only to be destroyed. */
    void pluginClosed() noexcept                   { open = false; }

private:
    struct Native;
    std::unique_ptr<Native> native;
    Plugin& plugin;
    bool open = false;
    int width = 0, height = 0, strip = 0;
};

} // namespace tarn::host

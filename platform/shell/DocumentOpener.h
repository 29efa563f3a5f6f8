#pragma once

#include <juce_core/juce_core.h>

namespace tarn::platform
{

/** Opens a document in the application the user's system associates with its type, as a double
    click in the file manager would. Does nothing when the file does not exist.

    Windows: the shell's default verb. Elsewhere: xdg-open (macOS: open) started with an argument
    vector, never through a shell, so no character of the path can run a command; the document is
    never executed itself, even when it carries an execute permission. The opener runs detached
    from the calling process (a double fork): when the call returns, nothing of ours is left
    waiting for it, neither a thread nor a child process, so a host may unload the plug-in while
    the viewer is open. The opener owns nothing of the calling process either: it runs in a
    session of its own (a Ctrl+C in the host's terminal does not reach it), with standard input,
    output and error on /dev/null and no other descriptor the caller had open (the host's audio
    server connection, display connection and log stay the host's alone). Returns whether an
    opener was started.
*/
bool openDocument (const juce::File& document);

} // namespace tarn::platform

/*
 * Paints each new native window once, immediately, when it first shows on Linux and BSD.
 */
#include "MeterEditor.h"

namespace tarn
{

void MeterEditor::parentHierarchyChanged()
{
    AudioProcessorEditor::parentHierarchyChanged();

   #if JUCE_LINUX || JUCE_BSD
    auto* peer = getPeer();

    if (peer == nullptr || ! isShowing() || peer->getUniqueID() == paintedPeer)
        return;

    // The remembered ID stops repeats for the same window.
    paintedPeer = peer->getUniqueID();
    peer->getComponent().repaint();
    peer->performAnyPendingRepaintsNow();
   #endif
}

} // namespace tarn

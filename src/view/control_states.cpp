/*
 * Works out which controls are enabled from the buffer store. Each side buffer from index 1 up may
 * be cleared while it holds samples. The active buffer's samples, block, pick and zoom decide the
 * rest.
 */
#include "view/control_states.h"

ControlStates controlStatesFor(const BufferStore& store) {
    ControlStates c;
    for (int n = 1; n < bufferCount; ++n) c.clearSideBuffer[n] = store.buffers[n].holdsSamples();
    if (!store.hasActive()) return c;

    const SampleBuffer& b = store.active();
    const bool samples = b.holdsSamples();
    const bool block = samples && b.hasBlock();
    c.changeVolumeAndSaveAs = samples;
    c.play = samples;
    c.pick = samples && b.pickPos != 0;
    c.zoomOff = b.zoom != 1;
    c.analyzeAndDecode = block || b.zoom > 1;
    c.blockEdits = block;
    // Zooming in needs a block narrower than half the buffer: length 1000 with a block from 100 to
    // 400 qualifies.
    c.zoomIn = block && b.blockStart < b.blockEnd && b.blockEnd - b.blockStart < b.length / 2;
    return c;
}

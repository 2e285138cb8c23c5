/*
 * Gathers from AppState the values the wave view's composition depends on, so that comparing with
 * the stored ViewShown decides whether to compose again. Fields of the active buffer are filled
 * only when there is one and keep their defaults otherwise.
 */
#include "view/view_shown.h"

ThumbnailShown thumbnailShownNow(const AppState& state, int index) {
    const SampleBuffer& b = state.store.buffers[static_cast<size_t>(index)];
    ThumbnailShown t{b.data.get(), b.length, 0};
    // Only the Main Buffer's thumbnail follows the capture position, and only while recording; the
    // others keep 0 and so compare equal as capture goes on.
    if (index == mainBufferIndex && state.RecordState != 0) t.capturePos = state.CaptureWritePos;
    return t;
}

ViewShown viewShownNow(const AppState& state) {
    ViewShown v;
    v.current = true;
    const BufferStore& store = state.store;
    v.activeIndex = store.activeIndex;
    if (store.hasActive()) {
        const SampleBuffer& b = store.active();
        v.data = b.data.get();
        v.length = b.length;
        v.viewStart = b.viewStart;
        v.zoom = b.zoom;
        v.blockStart = b.blockStart;
        v.blockEnd = b.blockEnd;
        v.pickPos = b.pickPos;
    }
    v.recordState = state.RecordState;
    v.playState = state.PlayState;
    // Read only while playing, so a stale play position causes no composition while stopped.
    v.playShownPos = v.playState != 0 ? state.PlayShownPos.load() : 0;
    v.capturePos = state.CaptureWritePos;
    v.sampleRate = state.settings.SampleRate;
    for (int n = 0; n < bufferCount; ++n) v.thumbnails[static_cast<size_t>(n)] = thumbnailShownNow(state, n);
    return v;
}

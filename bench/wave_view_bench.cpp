// Drawing costs of the wave view at 44100 Hz with a 60 s Main Buffer.
#include "view/wave_render.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <random>

namespace {

constexpr int32_t rate = 44100;
constexpr int32_t mainLength = 60 * rate;

void fillNoise(SampleBuffer& b, int32_t length) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    b.length = length;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-128, 127);
    for (int32_t i = 0; i < length; ++i) b.data[i] = static_cast<int8_t>(sample(random));
}

struct Scene {
    AppState state;
    ViewLayers layers;
    ViewBrushes brushes;
    ViewFonts fonts;

    Scene() {
        setDefaultSettingValues(state.settings, "/tmp");
        state.settings.SampleRate = rate;
        brushes = createViewBrushes(state.settings);
        fonts = createViewFonts();
        fillNoise(state.store.main(), mainLength);
        state.store.main().viewStart = 0;
        state.store.activeIndex = 0;
    }
};

void BM_DrawWave(benchmark::State& bench) {
    Scene scene;
    scene.state.settings.PixelDensity = static_cast<int32_t>(bench.range(0));
    for (auto _ : bench) {
        drawWaveLayer(scene.layers.waveLayer, scene.state.store.main(), scene.state.settings.PixelDensity,
                      scene.brushes);
        benchmark::DoNotOptimize(scene.layers.waveLayer.constBits());
    }
}
BENCHMARK(BM_DrawWave)->Arg(10000)->Arg(200000)->Unit(benchmark::kMicrosecond);

// One tick of steady recording: 4410 new samples, then the composition the
// window runs when the tick asks for it. Follow is on, so at zoom 50 the view
// jumps along with the recording now and then.
void BM_UpdateViewOnTick(benchmark::State& bench) {
    Scene scene;
    AppState& state = scene.state;
    state.store.main().zoom = static_cast<int32_t>(bench.range(0));
    state.settings.Follow = 1;
    state.RecordState = 1;
    ViewTickState tick;
    drawWaveLayer(scene.layers.waveLayer, state.store.main(), state.settings.PixelDensity, scene.brushes);
    int32_t capture = 0;
    for (auto _ : bench) {
        capture += rate / 10;
        if (capture >= mainLength) {
            bench.PauseTiming();
            capture = rate / 10;
            tick.lastDrawnPos = 0;
            state.store.main().viewStart = 0;
            bench.ResumeTiming();
        }
        state.CaptureWritePos = capture;
        const ViewTickResult r = updateViewOnTick(scene.layers, state, tick, scene.brushes);
        if (r.compose) composeViewLayers(scene.layers, state, scene.brushes, scene.fonts.overlay);
        benchmark::DoNotOptimize(scene.layers.viewLayer.constBits());
    }
}
BENCHMARK(BM_UpdateViewOnTick)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// Eleven full buffers, a block, a pick and the recording overlay.
void BM_ComposeView(benchmark::State& bench) {
    Scene scene;
    AppState& state = scene.state;
    for (int n = 1; n < bufferCount; ++n) fillNoise(state.store.buffers[n], 10 * rate);
    SampleBuffer& main = state.store.main();
    main.blockStart = 1000000;
    main.blockEnd = 1200000;
    main.pickPos = 600000;
    state.RecordState = 1;
    state.CaptureWritePos = 900000;
    drawWaveLayer(scene.layers.waveLayer, main, state.settings.PixelDensity, scene.brushes);
    for (auto _ : bench) {
        composeViewLayers(scene.layers, state, scene.brushes, scene.fonts.overlay);
        benchmark::DoNotOptimize(scene.layers.viewLayer.constBits());
    }
}
BENCHMARK(BM_ComposeView)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The overlay text needs fonts, hence a (windowless) GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

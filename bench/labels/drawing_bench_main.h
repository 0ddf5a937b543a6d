#pragma once

// The main of the label drawing benchmarks: an offscreen Qt application, a
// warning when "Arial" is not the face the figures were taken with, and the
// registered benchmarks.

#include "platform/canvas_font.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace guias::bench {

inline int runDrawingBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  CanvasFont arial;
  if (CanvasFontMetrics::resolvedFamily(arial) != QStringLiteral("Liberation Sans"))
    std::fprintf(stderr, "warning: \"Arial\" does not resolve to Liberation Sans; figures are not comparable\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace guias::bench

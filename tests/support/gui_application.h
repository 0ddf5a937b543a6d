#pragma once

namespace guias {

// Fonts, images and painters need a QGuiApplication; test programs start with
// gtest's main, so fixtures call this first. The application lives until exit.
void ensureGuiApplication();

// Fails the current test loudly unless "Arial" resolves to Liberation Sans, the
// metric-compatible face every layout figure in the tests is computed with.
void requireMetricCompatibleArial();

}  // namespace guias

#pragma once

#include "tests/support/process_runner.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace guias {

// The real guias-print of this build.
QString guiasPrintProgram();

// The environment guias-print runs in: the test's own with the settings at
// Config and, when given, the CUPS server cupsServer; no display, no
// GUIAS_PASSWORD and no LPDEST or PRINTER (which would choose the default
// printer) from the caller. Environment, "NAME=value" each, is set on top.
QProcessEnvironment guiasPrintEnvironment(const QString& config, const QString& cupsServer = {},
                                          const QStringList& environment = {});

// The longest a run of guias-print may take in a test before it is killed.
inline constexpr std::chrono::milliseconds guiasPrintTimeOut{120000};

// Runs guias-print with Arguments in that environment. Its exit code is -1 when
// it crashed or had to be killed. InChild, when given, runs in the child before
// guias-print starts (to set a limit).
ProcessRun guiasPrint(const QStringList& arguments, const QString& config, const QString& cupsServer = {},
                      const std::function<void()>& inChild = {}, const QStringList& environment = {});

// Bounds a hostile run of guias-print, in the child between fork and exec
// (async-signal-safe calls only): 5 s of processor time and 512 MiB of
// address space, or under AddressSanitizer, which reserves terabytes and runs
// slower, 20 s and no address bound; and 60 s of wall time for what blocks
// (on a machine shared with builds the wall clock runs far ahead).
void boundHostileRun();

}  // namespace guias

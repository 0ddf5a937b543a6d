#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace guias {

// One run of the real guias-print: its exit code (-1 when it crashed or had to
// be killed) and what it wrote.
struct ProcessRun {
  int exitCode = -1;
  QString out, err;
};

// Runs guias-print with Arguments, the settings at Config and, when given, the
// CUPS server cupsServer; no display, no GUIAS_PASSWORD and no LPDEST or
// PRINTER (which would choose the default printer) from the caller.
// InChild, when given, runs in the child before guias-print starts (to set a
// limit); Environment, "NAME=value" each, is set on top of ours.
ProcessRun guiasPrint(const QStringList& arguments, const QString& config, const QString& cupsServer = {},
                      const std::function<void()>& inChild = {}, const QStringList& environment = {});

}  // namespace guias

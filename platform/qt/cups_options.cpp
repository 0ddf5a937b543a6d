/*
 * Owns a CUPS option array: cupsAddOption grows it, and cupsFreeOptions releases it on
 * destruction.
 */
#include "platform/qt/cups_options.h"

#include <cups/cups.h>

namespace guias {

CupsOptions::~CupsOptions() { cupsFreeOptions(m_count, m_options); }

void CupsOptions::add(const char* name, const char* value) {
  m_count = cupsAddOption(name, value, m_count, &m_options);
}

}  // namespace guias

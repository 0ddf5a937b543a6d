#pragma once

typedef struct cups_option_s cups_option_t;

namespace guias {

// A list of CUPS job options ("media", "sides"...), freed when it goes.
class CupsOptions {
 public:
  CupsOptions() = default;
  ~CupsOptions();
  CupsOptions(const CupsOptions&) = delete;
  CupsOptions& operator=(const CupsOptions&) = delete;

  // Adds Name=Value, or replaces the value Name has.
  void add(const char* name, const char* value);

  int count() const { return m_count; }
  cups_option_t* options() const { return m_options; }

 private:
  int m_count = 0;
  cups_option_t* m_options = nullptr;
};

}  // namespace guias

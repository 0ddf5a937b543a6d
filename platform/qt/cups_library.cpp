// libcups loaded the first time a CUPS function is called, not when the
// program starts. Linked in, it and the libraries under it (TLS, Kerberos,
// Avahi: some twenty) are mapped, relocated and initialised by every run,
// a third of the start-up of one label written to a file, which never talks
// to the print service.
//
// Each function the printer layer calls is defined here under its own name,
// with the header's declaration checking the signature, and forwards to the
// library's own, looked up once. A function the printer layer starts to use
// needs its line here too; the link says so when it is missing.
#include "platform/print_service.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>
#include <cups/raster.h>
#include <dlfcn.h>

#include <QString>

// The forwarders name the printer layer's functions, old PPD ones included.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace guias {

namespace {

// Opens the library; on failure the loader's reason is left in Failure, and every later lookup
// repeats it.
void* openedLibrary(QString& failure) {
  // RTLD_NOW resolves the library's own references at load time, so an incomplete install fails
  // here and not in the middle of a call. RTLD_LOCAL keeps its symbols out of the global scope,
  // but dlsym on this handle still finds them.
  void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  // dlerror's text is in the locale's encoding, hence fromLocal8Bit.
  if (!library) failure = QString::fromLocal8Bit(dlerror());
  return library;
}

// The address of the library's Name; a library that cannot be loaded (or
// lacks the function) is the print service failing.
void* cupsSymbol(const char* name) {
  // Declared before library so that it exists when openedLibrary writes into it. Both are
  // initialised on the first lookup only, so a load that failed is never tried again during the
  // run.
  static QString failure;
  static void* const library = openedLibrary(failure);
  // Each later CUPS call throws this same error, so the printer layer sees a library that will not
  // load as a PrintServiceError from whichever call came first.
  if (!library) throw PrintServiceError(QStringLiteral("The print service's library cannot be loaded: ") + failure);
  // The lookup is limited to the opened library through its handle.
  void* const symbol = dlsym(library, name);
  // A throw here leaves the calling forwarder's static uninitialised, so that forwarder looks the
  // name up again on its next call. Forwarders that have already resolved are not affected.
  if (!symbol)
    throw PrintServiceError(QStringLiteral("The print service's library has no %1").arg(QString::fromLatin1(name)));
  return symbol;
}

// Function is the type that decltype takes from the header's declaration, so each forwarder calls
// the library through the exact signature the header states.
template <typename Function>
Function* resolved(const char* name) {
  return reinterpret_cast<Function*>(cupsSymbol(name));
}

}  // namespace

}  // namespace guias

// Each forwarder looks its function up once (thread-safe static), then calls it.
#define GUIAS_CUPS_FORWARD(name, ...)                                                \
  static decltype(::name)* const library = guias::resolved<decltype(::name)>(#name); \
  return library(__VA_ARGS__)

extern "C" {

int cupsAddOption(const char* name, const char* value, int num_options, cups_option_t** options) {
  // The library is opened once for all forwarders, but each forwarder pays for its own dlsym on
  // its first call. A function that is never called is never looked up.
  GUIAS_CUPS_FORWARD(cupsAddOption, name, value, num_options, options);
}
// CupsConnection hands this result straight to httpConnect2, so the connection encrypts as
// libcups' own configuration says.
http_encryption_t cupsEncryption(void) { GUIAS_CUPS_FORWARD(cupsEncryption); }
// jobRefused calls this with a count of 0 and a null pointer when cupsGetNamedDest found nothing.
void cupsFreeDests(int num_dests, cups_dest_t* dests) { GUIAS_CUPS_FORWARD(cupsFreeDests, num_dests, dests); }
void cupsFreeOptions(int num_options, cups_option_t* options) {
  GUIAS_CUPS_FORWARD(cupsFreeOptions, num_options, options);
}
int cupsGetDests2(http_t* http, cups_dest_t** dests) { GUIAS_CUPS_FORWARD(cupsGetDests2, http, dests); }
// jobRefused uses a null result to tell the user that the queue is gone, not libcups' stale text.
cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance) {
  GUIAS_CUPS_FORWARD(cupsGetNamedDest, http, name, instance);
}
http_status_t cupsGetPPD3(http_t* http, const char* name, time_t* modtime, char* buffer, size_t bufsize) {
  GUIAS_CUPS_FORWARD(cupsGetPPD3, http, name, modtime, buffer, bufsize);
}
// jobRefused reads the status first. Only IPP_STATUS_ERROR_INTERNAL makes it reconnect and ask
// whether the queue still exists; any other status passes cupsLastErrorString's text through as it
// is.
ipp_status_t cupsLastError(void) { GUIAS_CUPS_FORWARD(cupsLastError); }
const char* cupsLastErrorString(void) { GUIAS_CUPS_FORWARD(cupsLastErrorString); }
int cupsMarkOptions(ppd_file_t* ppd, int num_options, cups_option_t* options) {
  GUIAS_CUPS_FORWARD(cupsMarkOptions, ppd, num_options, options);
}
int cupsPrintFile2(http_t* http, const char* name, const char* filename, const char* title, int num_options,
                   cups_option_t* options) {
  GUIAS_CUPS_FORWARD(cupsPrintFile2, http, name, filename, title, num_options, options);
}
// When no server is given, this is the first CUPS call CupsConnection's constructor makes, so a
// library that cannot load throws from the constructor.
const char* cupsServer(void) { GUIAS_CUPS_FORWARD(cupsServer); }
void httpClose(http_t* http) { GUIAS_CUPS_FORWARD(httpClose, http); }
// CupsConnection passes blocking 1 and silenceLimitMs as msec, so a connect waits at most the
// limit. A null result that took the whole limit counts as a silent scheduler.
http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family, http_encryption_t encryption,
                     int blocking, int msec, int* cancel) {
  GUIAS_CUPS_FORWARD(httpConnect2, host, port, addrlist, family, encryption, blocking, msec, cancel);
}
// CupsConnection registers keepWaiting here at 0.1-second intervals. The callback returns 1 to
// keep waiting and 0 to give up.
void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t cb, void* user_data) {
  GUIAS_CUPS_FORWARD(httpSetTimeout, http, timeout, cb, user_data);
}
// The port used when the server is empty, or when it is given without a port.
int ippPort(void) { GUIAS_CUPS_FORWARD(ippPort); }
void ppdClose(ppd_file_t* ppd) { GUIAS_CUPS_FORWARD(ppdClose, ppd); }
ppd_choice_t* ppdFindChoice(ppd_option_t* o, const char* option) { GUIAS_CUPS_FORWARD(ppdFindChoice, o, option); }
ppd_choice_t* ppdFindMarkedChoice(ppd_file_t* ppd, const char* keyword) {
  GUIAS_CUPS_FORWARD(ppdFindMarkedChoice, ppd, keyword);
}
ppd_option_t* ppdFindOption(ppd_file_t* ppd, const char* keyword) { GUIAS_CUPS_FORWARD(ppdFindOption, ppd, keyword); }
int ppdLocalize(ppd_file_t* ppd) { GUIAS_CUPS_FORWARD(ppdLocalize, ppd); }
void ppdMarkDefaults(ppd_file_t* ppd) { GUIAS_CUPS_FORWARD(ppdMarkDefaults, ppd); }
ppd_file_t* ppdOpenFile(const char* filename) { GUIAS_CUPS_FORWARD(ppdOpenFile, filename); }
ppd_size_t* ppdPageSize(ppd_file_t* ppd, const char* name) { GUIAS_CUPS_FORWARD(ppdPageSize, ppd, name); }

// Jobs sent in parts, and pages as CUPS raster.
ipp_status_t cupsCancelJob2(http_t* http, const char* name, int job_id, int purge) {
  GUIAS_CUPS_FORWARD(cupsCancelJob2, http, name, job_id, purge);
}
// The job-in-parts calls are looked up only when a job is first sent. A libcups that lacks them
// still lets the program start and write labels to files, and fails only on sending, with a
// PrintServiceError naming the function.
int cupsCreateJob(http_t* http, const char* name, const char* title, int num_options, cups_option_t* options) {
  GUIAS_CUPS_FORWARD(cupsCreateJob, http, name, title, num_options, options);
}
ipp_status_t cupsFinishDocument(http_t* http, const char* name) { GUIAS_CUPS_FORWARD(cupsFinishDocument, http, name); }
ipp_t* cupsGetResponse(http_t* http, const char* resource) { GUIAS_CUPS_FORWARD(cupsGetResponse, http, resource); }
http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname, const char* format,
                                int last_document) {
  GUIAS_CUPS_FORWARD(cupsStartDocument, http, name, job_id, docname, format, last_document);
}
http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
  GUIAS_CUPS_FORWARD(cupsWriteRequestData, http, buffer, length);
}
void ippDelete(ipp_t* ipp) { GUIAS_CUPS_FORWARD(ippDelete, ipp); }
ppd_attr_t* ppdFindAttr(ppd_file_t* ppd, const char* name, const char* selector) {
  GUIAS_CUPS_FORWARD(ppdFindAttr, ppd, name, selector);
}
ppd_attr_t* ppdFindNextAttr(ppd_file_t* ppd, const char* name, const char* selector) {
  GUIAS_CUPS_FORWARD(ppdFindNextAttr, ppd, name, selector);
}
void cupsRasterClose(cups_raster_t* r) { GUIAS_CUPS_FORWARD(cupsRasterClose, r); }
int cupsRasterInterpretPPD(cups_page_header2_t* h, ppd_file_t* ppd, int num_options, cups_option_t* options,
                           cups_interpret_cb_t func) {
  GUIAS_CUPS_FORWARD(cupsRasterInterpretPPD, h, ppd, num_options, options, func);
}
cups_raster_t* cupsRasterOpenIO(cups_raster_iocb_t iocb, void* ctx, cups_mode_t mode) {
  GUIAS_CUPS_FORWARD(cupsRasterOpenIO, iocb, ctx, mode);
}
unsigned cupsRasterWriteHeader2(cups_raster_t* r, cups_page_header2_t* h) {
  GUIAS_CUPS_FORWARD(cupsRasterWriteHeader2, r, h);
}
unsigned cupsRasterWritePixels(cups_raster_t* r, unsigned char* p, unsigned len) {
  GUIAS_CUPS_FORWARD(cupsRasterWritePixels, r, p, len);
}

// What a destination says over IPP, and pages as PWG and Apple raster.
cups_dinfo_t* cupsCopyDestInfo(http_t* http, cups_dest_t* dest) { GUIAS_CUPS_FORWARD(cupsCopyDestInfo, http, dest); }
void cupsFreeDestInfo(cups_dinfo_t* dinfo) { GUIAS_CUPS_FORWARD(cupsFreeDestInfo, dinfo); }
ipp_attribute_t* cupsFindDestDefault(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* option) {
  GUIAS_CUPS_FORWARD(cupsFindDestDefault, http, dest, dinfo, option);
}
ipp_attribute_t* cupsFindDestReady(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* option) {
  GUIAS_CUPS_FORWARD(cupsFindDestReady, http, dest, dinfo, option);
}
ipp_attribute_t* cupsFindDestSupported(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* option) {
  GUIAS_CUPS_FORWARD(cupsFindDestSupported, http, dest, dinfo, option);
}
int ippContainsString(ipp_attribute_t* attr, const char* value) { GUIAS_CUPS_FORWARD(ippContainsString, attr, value); }
ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t type) {
  GUIAS_CUPS_FORWARD(ippFindAttribute, ipp, name, type);
}
ipp_t* ippGetCollection(ipp_attribute_t* attr, int element) { GUIAS_CUPS_FORWARD(ippGetCollection, attr, element); }
int ippGetCount(ipp_attribute_t* attr) { GUIAS_CUPS_FORWARD(ippGetCount, attr); }
int ippGetInteger(ipp_attribute_t* attr, int element) { GUIAS_CUPS_FORWARD(ippGetInteger, attr, element); }
int ippGetRange(ipp_attribute_t* attr, int element, int* upper) {
  GUIAS_CUPS_FORWARD(ippGetRange, attr, element, upper);
}
int ippGetResolution(ipp_attribute_t* attr, int element, int* yres, ipp_res_t* units) {
  GUIAS_CUPS_FORWARD(ippGetResolution, attr, element, yres, units);
}
const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
  GUIAS_CUPS_FORWARD(ippGetString, attr, element, language);
}
ipp_tag_t ippGetValueTag(ipp_attribute_t* attr) { GUIAS_CUPS_FORWARD(ippGetValueTag, attr); }
pwg_media_t* pwgMediaForSize(int width, int length) { GUIAS_CUPS_FORWARD(pwgMediaForSize, width, length); }
int cupsRasterInitPWGHeader(cups_page_header2_t* h, pwg_media_t* media, const char* type, int xdpi, int ydpi,
                            const char* sides, const char* sheet_back) {
  GUIAS_CUPS_FORWARD(cupsRasterInitPWGHeader, h, media, type, xdpi, ydpi, sides, sheet_back);
}

// What became of a job and its printer.
ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
  // Like cupsGetResponse, it returns an ipp_t that is released with ippDelete.
  // CupsConnection::call expects that release inside the call, before it returns.
  GUIAS_CUPS_FORWARD(cupsDoRequest, http, request, resource);
}
const char* cupsUser(void) { GUIAS_CUPS_FORWARD(cupsUser); }
ipp_t* ippNewRequest(ipp_op_t op) { GUIAS_CUPS_FORWARD(ippNewRequest, op); }
ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, const char* language,
                              const char* value) {
  GUIAS_CUPS_FORWARD(ippAddString, ipp, group, value_tag, name, language, value);
}
ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int num_values,
                               const char* language, const char* const* values) {
  GUIAS_CUPS_FORWARD(ippAddStrings, ipp, group, value_tag, name, num_values, language, values);
}
// Because each function is resolved on its own, a libcups lacking only this one fails just the
// code that reads a boolean attribute.
int ippGetBoolean(ipp_attribute_t* attr, int element) { GUIAS_CUPS_FORWARD(ippGetBoolean, attr, element); }

}  // extern "C"

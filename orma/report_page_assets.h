// The style and the script of orma's report page, embedded at build time from report_page/,
// and the hashes by which the page's content security policy allows exactly these two inline.
#pragma once

extern const char kReportStyle[];
extern const char kReportStyle_HASH[];  // "sha256-..."
extern const char kReportScript[];
extern const char kReportScript_HASH[];

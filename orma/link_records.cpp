/*
 * Defines the table of record field names, index after handle.
 */
#include "link_records.h"

const char* const kRecordFields[5] = {"handle", "index", "name", "description", "subLocation"};

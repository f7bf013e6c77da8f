/*
 * Puts a count before its word, choosing "one" only for 1.
 */
#include "plural.h"

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

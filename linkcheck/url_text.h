// What the link check does with the texts of URLs the same way on every platform: escaping
// and unescaping bytes, telling whether a name is strict RFC 3986, and writing the address a
// request asks for from a parser's parts. No grammar: the parts come from url_parser.h.
// Internal to the link check. Threads: any.
#pragma once

#include <string>

#include "url_parser.h"

/// `text` with each "%" that does not start an escape (two hex digits) written as "%25".
std::string escapeLonePercents(const std::string& text);

/// What makes `name` other than strict RFC 3986, for a note ("spaces, characters outside
/// ASCII"), empty when it is strict: spaces, other characters outside ASCII or that a URI may
/// not hold, percent signs that start no escape.
std::string strictnessFaults(const std::string& name);

/// The first control character (below 0x20, or 0x7F) of `text`, its place from 0; npos when none.
std::size_t firstControlCharacter(const std::string& text);

/// The bytes of a path a request may not carry written as escapes (space, controls, bytes
/// outside ASCII, and " < > ` { }); escapes already written stay as they are.
std::string escapedPath(const std::string& path);
/// The same for a query or a fragment (space, controls, bytes outside ASCII, " < >).
std::string escapedQuery(const std::string& query);
/// A file's path as the path of a file: URL: every byte but letters, digits, "-._~", "/" and
/// "!$&'()*+,;=:@" escaped, "%" too.
std::string escapedFilePath(const std::string& path);
/// The same, appended to `out`.
void appendEscapedFilePath(std::string& out, const std::string& path);

/// `text` with its percent escapes decoded; a "%" that starts no escape stays. False when that
/// gives a zero byte, which no path or address may hold.
bool percentDecoded(const std::string& text, std::string& decoded);

/// The address a request asks for, from a parser's parts (see TargetCheck::address).
std::string requestAddress(const UrlParts& parts);
/// The same with the fragment, for a page to link to.
std::string linkAddress(const UrlParts& parts);

/// ASCII letters in lower case; other bytes as they are.
std::string lowerAscii(std::string text);

/// Splits `text` when it is a web address of the plain form most drawings hold, into the parts
/// that every platform's parser (url_parser.h) gives for it, so that the parser need not be
/// asked: "http", "https" or "ftp" in any case, "://", a host of ASCII letters, digits, hyphens,
/// underscores and dots that starts with a letter (so no address of numbers, no user, no port),
/// then a path, a query and a fragment of the characters RFC 3986 lets them hold unescaped
/// (brackets and a second "#" aside) and escapes, at most 64 KiB in all. The scheme comes out
/// in lower case, the host as written, an empty path as "/". False, with `parts` unchanged, for
/// any other text.
bool splitPlainWebUrl(const std::string& text, UrlParts& parts);
/// Whether splitPlainWebUrl takes `text`, without splitting it.
bool isPlainWebUrl(const std::string& text);

#include "command_line.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

#include "terminal_text.h"

namespace {

// The option `name` ("--link", "-o") of `command`, or of orma itself, when it takes a value.
const CLI::Option* valueOption(const CLI::App& root, const CLI::App* command, const std::string& name) {
    for (const CLI::App* app : {command, &root}) {
        if (app == nullptr) continue;
        const CLI::Option* option = app->get_option_no_throw(name);
        if (option != nullptr) return option->get_expected_min() > 0 ? option : nullptr;
    }
    return nullptr;
}

const CLI::App* commandNamed(const CLI::App& root, const std::string& name) {
    const auto found = root.get_subcommands([&](const CLI::App* sub) { return sub->check_name(name); });
    return found.empty() ? nullptr : found.front();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "-1", "-0.5", "-.5": a value, since no option of orma is a dash and a digit.
bool isNegativeNumber(const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    if (isDigit(argument[1])) return true;
    return argument[1] == '.' && argument.size() > 2 && isDigit(argument[2]);
}

// The edits (insertions, deletions, replacements, swaps of neighbours) from `a` to `b`.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Of `names`, the one nearest to `word` when it is near enough to be what was meant: one edit
// away, or two for a word of five characters or more; empty when none is. The first of equals.
std::string nearestName(const std::string& word, const std::vector<std::string>& names) {
    if (word.size() > 64) return std::string();  // nothing orma names is that long
    std::string nearest;
    std::size_t best = word.size() >= 5 ? 3 : 2;
    for (const std::string& name : names) {
        const std::size_t distance = editDistance(word, name);
        if (distance < best) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
}

std::vector<std::string> commandNames(const CLI::App& root) {
    std::vector<std::string> names;
    for (const CLI::App* command : root.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    return names;
}

// An argument in a message: escaped, and cut short past 32 bytes.
std::string shown(const std::string& text) {
    const std::string escaped = printable(text);
    if (escaped.size() <= 32) return escaped;
    std::size_t cut = 29;
    while (cut > 0 && (static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80) --cut;
    return escaped.substr(0, cut) + "...";
}

#if defined(_WIN32)
bool toUtf8(const wchar_t* wide, std::string& text) {
    text.clear();
    const int length = static_cast<int>(wcslen(wide));
    if (length == 0) return true;
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    text.resize(static_cast<std::size_t>(bytes));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, &text[0], bytes, nullptr, nullptr) == bytes;
}
#endif

}  // namespace

bool programArguments(int argc, char** argv, std::vector<std::string>& arguments, std::string& error) {
    arguments.clear();
#if defined(_WIN32)
    // The wide command line holds the arguments as typed, whatever the code page; the C
    // runtime's narrow copy would replace what the code page cannot hold.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        error = "cannot read the command line (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bool good = true;
    for (int i = 1; i < count && good; ++i) {
        std::string text;
        good = toUtf8(wide[i], text);
        if (good) arguments.push_back(std::move(text));
        else error = "argument " + std::to_string(i) + " is not Unicode text (it holds an unpaired surrogate), "
                     "so it cannot be written as UTF-8";
    }
    LocalFree(wide);
    return good;
#else
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    (void)error;
    return true;
#endif
}

bool prepareArguments(const CLI::App& app, std::vector<std::string>& arguments, std::string& error) {
    std::vector<std::string> prepared;
    prepared.reserve(arguments.size());
    const CLI::App* command = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            prepared.insert(prepared.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        const bool shortOption = argument.size() == 2 && argument[0] == '-' && argument[1] != '-';
        if ((argument.size() > 2 && argument.compare(0, 2, "--") == 0) || shortOption) {
            const std::string::size_type equals = shortOption ? std::string::npos : argument.find('=');
            if (equals == argument.size() - 1) {
                prepared.push_back(argument.substr(0, equals));
                prepared.emplace_back();
                continue;
            }
            const CLI::Option* option = equals == std::string::npos ? valueOption(app, command, argument) : nullptr;
            if (option != nullptr) {
                const bool missing = i + 1 == arguments.size();
                if (missing || (arguments[i + 1].size() > 1 && arguments[i + 1][0] == '-' &&
                                !isNegativeNumber(arguments[i + 1]))) {
                    error = argument + " needs a value";
                    if (!missing)
                        error += ", not \"" + shown(arguments[i + 1]) + "\" (a value that starts with - is written " +
                                 option->get_name() + "=VALUE)";
                    return false;
                }
                prepared.push_back(argument);
                prepared.push_back(arguments[++i]);
                continue;
            }
        } else if (command == nullptr && !argument.empty() && argument[0] != '-') {
            // orma itself takes no argument but a command's name.
            command = commandNamed(app, argument);
            if (command == nullptr) {
                const std::string nearest = nearestName(argument, commandNames(app));
                error = "unknown command \"" + shown(argument) + "\" (" +
                        (nearest.empty() ? std::string("orma --help lists the commands")
                                         : "did you mean " + nearest + "?") +
                        ")";
                return false;
            }
        }
        prepared.push_back(argument);
    }
    arguments = std::move(prepared);
    return true;
}

void parseArguments(CLI::App& app, std::vector<std::string> arguments) {
    // CLI11 takes a vector of arguments last first.
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
}

void configureApp(CLI::App& app) {
    app.allow_windows_style_options(false);
    app.fallthrough();
    app.failure_message([](const CLI::App* root, const CLI::Error& error) { return usageMessage(*root, error); });
}

namespace {

// The command the parser was in when it failed, or null when it had not reached one.
const CLI::App* parsedCommand(const CLI::App& root) {
    const auto parsed = root.get_subcommands();
    return parsed.empty() ? nullptr : parsed.front();
}

// The option or argument named `name` ("--link", "file") of `command` or of orma itself.
const CLI::Option* optionNamed(const CLI::App& root, const CLI::App* command, const std::string& name) {
    for (const CLI::App* app : {command, &root}) {
        if (app == nullptr) continue;
        for (const CLI::Option* option : app->get_options())
            if (option->get_name() == name || option->get_name(true) == name) return option;
    }
    return nullptr;
}

// "A excludes B": A and B.
bool splitAt(const std::string& text, const std::string& separator, std::string& before, std::string& after) {
    const std::string::size_type at = text.find(separator);
    if (at == std::string::npos) return false;
    before = text.substr(0, at);
    after = text.substr(at + separator.size());
    return true;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// "add: " for a fault within a command, "" for one of orma itself.
std::string commandPrefix(const CLI::App* command) { return command == nullptr ? "" : command->get_name() + ": "; }

// "orma add --help", or "orma --help".
std::string helpFor(const CLI::App* command) {
    return command == nullptr ? "orma --help" : "orma " + command->get_name() + " --help";
}

// A required option or argument that was not given: "add needs --link NAME: the hyperlink's
// name (its target)".
std::string missingMessage(const CLI::App& root, const CLI::App* command, const std::string& name) {
    const CLI::Option* option = optionNamed(root, command, name);
    const std::string who = command == nullptr ? "orma" : command->get_name();
    if (option == nullptr) return who + " needs " + name;
    const std::string usage = option->nonpositional() ? option->get_name() + " " + option->get_type_name()
                                                      : option->get_type_name();
    return who + " needs " + usage + ": " + lowerFirst(option->get_description());
}

// An argument that no option or argument of the command line took: an option orma does not
// know, or one argument too many.
std::string unexpectedMessage(const CLI::App& root, const CLI::App* command, const std::string& argument) {
    const bool isOption = argument.size() > 1 && argument[0] == '-' && !isNegativeNumber(argument);
    if (!isOption)
        return commandPrefix(command) + "unexpected argument \"" + shown(argument) + "\" (" + helpFor(command) +
               " says what it takes)";
    const std::string name = argument.substr(0, argument.find('='));
    std::vector<std::string> names;
    for (const CLI::App* app : {command, &root}) {
        if (app == nullptr) continue;
        for (const CLI::Option* option : app->get_options())
            if (option->nonpositional()) names.push_back(option->get_name());
    }
    const std::string nearest = nearestName(name, names);
    return commandPrefix(command) + "unknown option " + shown(name) + " (" +
           (nearest.empty() ? helpFor(command) + " lists the options" : "did you mean " + nearest + "?") + ")";
}

template <typename Kind>
bool isA(const CLI::Error& error) {
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

}  // namespace

std::string usageMessage(const CLI::App& root, const CLI::Error& error) {
    const CLI::App* command = parsedCommand(root);
    // The parser's errors carry what they name only in their texts, made as the parser's error
    // classes make them ("--to is required", "--at excludes --link", ...).
    const std::string what = error.what();
    std::string message, a, b, c;
    if (isA<CLI::RequiredError>(error) && splitAt(what, " is required", a, b) && b.empty()) {
        message = missingMessage(root, command, a);
    } else if (isA<CLI::ExcludesError>(error) && splitAt(what, " excludes ", a, b)) {
        message = commandPrefix(command) + a + " and " + b + " cannot be given together";
    } else if (isA<CLI::RequiresError>(error) && splitAt(what, " requires ", a, b)) {
        message = commandPrefix(command) + a + " needs " + b + " too";
    } else if (isA<CLI::ExtrasError>(error)) {
        std::vector<std::string> extras;
        for (const std::string& extra : root.remaining(true))
            if (extra != "--") extras.push_back(extra);
        message = extras.empty() ? commandPrefix(command) + "unexpected arguments (" + helpFor(command) +
                                       " says what it takes)"
                                 : unexpectedMessage(root, command, extras.front());
    } else if (isA<CLI::ValidationError>(error) && splitAt(what, ": ", a, b)) {
        // The value's own check says what is wrong with it, starting with the value
        // (command_options.h).
        message = a + " " + b;
    } else if (isA<CLI::ArgumentMismatch>(error) && splitAt(what, ": At Most ", a, b) &&
               splitAt(std::string(b), " but received ", b, c)) {
        message = commandPrefix(command) + a + " is given " + c + " times; it takes one value";
    } else if (isA<CLI::ArgumentMismatch>(error) && endsWith(what, " missing") && splitAt(what, ": ", a, b)) {
        message = a + " needs a value";
    } else if (isA<CLI::ConversionError>(error) && splitAt(what, "Could not convert: ", a, b) &&
               splitAt(std::string(b), " = ", a, b)) {
        const CLI::Option* option = optionNamed(root, command, a);
        message = option != nullptr && option->get_expected_max() == 0
                      ? a + "=" + shown(b) + ": " + a + " takes no value"
                      : a + " " + shown(b) + ": not a value " + a + " takes (" + helpFor(command) + " says which)";
    } else if (isA<CLI::ConversionError>(error) && (endsWith(what, ": Should be true/false or a number") ||
                                                    endsWith(what, ": too many inputs for a flag"))) {
        message = what.substr(0, what.find(": ")) + " takes no value";
    } else {
        message = commandPrefix(command) + what + " (" + helpFor(command) + " says how it is used)";
    }
    return "orma: " + message + "\n";
}

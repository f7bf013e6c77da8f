#include "command_line.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The option `name` ("--link") of `command`, or of orma itself, when it takes a value.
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
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            const std::string::size_type equals = argument.find('=');
            if (equals == argument.size() - 1) {
                prepared.push_back(argument.substr(0, equals));
                prepared.emplace_back();
                continue;
            }
            if (equals == std::string::npos && valueOption(app, command, argument) != nullptr) {
                const bool missing = i + 1 == arguments.size();
                if (missing || (arguments[i + 1].size() > 1 && arguments[i + 1][0] == '-')) {
                    error = argument + " needs a value";
                    if (!missing) error += ", not \"" + arguments[i + 1] + "\" (a value that starts with - is written " +
                                           argument + "=VALUE)";
                    return false;
                }
                prepared.push_back(argument);
                prepared.push_back(arguments[++i]);
                continue;
            }
        } else if (command == nullptr && !argument.empty() && argument[0] != '-') {
            command = commandNamed(app, argument);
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
}

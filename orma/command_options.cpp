#include "command_options.h"

void addDrawingFile(CLI::App& command, std::string& file) {
    command.add_option("file", file, "The drawing file")->required();
}

void addJsonFlag(CLI::App& command, bool& json) { command.add_flag("--json", json, "Print one JSON document"); }

void addWaitOption(CLI::App& command, double& seconds) {
    command.add_option("--wait", seconds,
                       "How long to wait, in seconds, while another process saves the same file (0: not at all)")
        ->check(CLI::NonNegativeNumber)
        ->default_val(kDefaultWaitSeconds);
}

void addBaseFolder(CLI::App& command, std::string& base) {
    command.add_option("--base", base, "The folder relative paths are found from (default: the drawing's folder)");
}

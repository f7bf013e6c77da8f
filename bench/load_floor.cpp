// The load floor of a drawing file: the least work that gives every handle, class and text of
// it, for the scale figure to set orma against. The whole file is read into one padded buffer
// and walked once with simdjson's On-Demand API, built as orma's loader builds it; every text
// is unescaped and touched (its length and first byte summed), every number read. Nothing is
// checked beyond what the parser checks, nothing is kept, no database is made.
//
//   orma_load_floor FILE
//
// Prints one line of JSON: the objects, the texts, their bytes and a checksum of them.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include <simdjson.h>

namespace {

namespace od = simdjson::ondemand;

struct Touched {
    std::uint64_t objects = 0;
    std::uint64_t texts = 0;
    std::uint64_t textBytes = 0;
    std::uint64_t sum = 0;
    void text(std::string_view t) {
        ++texts;
        textBytes += t.size();
        sum += t.size() + (t.empty() ? 0 : static_cast<unsigned char>(t[0]));
    }
};

simdjson::error_code walkValue(od::value value, Touched& touched);

simdjson::error_code walkArray(od::array array, Touched& touched) {
    for (auto element : array) {
        od::value value;
        if (auto error = element.get(value)) return error;
        if (auto error = walkValue(value, touched)) return error;
    }
    return simdjson::SUCCESS;
}

simdjson::error_code walkValue(od::value value, Touched& touched) {
    od::json_type type;
    if (auto error = value.type().get(type)) return error;
    switch (type) {
    case od::json_type::string: {
        std::string_view text;
        if (auto error = value.get_string().get(text)) return error;
        touched.text(text);
        return simdjson::SUCCESS;
    }
    case od::json_type::number: {
        double number;
        if (auto error = value.get_double().get(number)) return error;
        touched.sum += static_cast<std::uint64_t>(number);
        return simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
        bool truth;
        if (auto error = value.get_bool().get(truth)) return error;
        touched.sum += truth;
        return simdjson::SUCCESS;
    }
    case od::json_type::null: return simdjson::SUCCESS;
    case od::json_type::array: {
        od::array array;
        if (auto error = value.get_array().get(array)) return error;
        return walkArray(array, touched);
    }
    case od::json_type::object: {
        od::object object;
        if (auto error = value.get_object().get(object)) return error;
        for (auto field : object) {
            std::string_view key;
            if (auto error = field.unescaped_key().get(key)) return error;
            touched.text(key);
            od::value inner;
            if (auto error = field.value().get(inner)) return error;
            if (auto error = walkValue(inner, touched)) return error;
        }
        return simdjson::SUCCESS;
    }
    }
    return simdjson::SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orma_load_floor FILE\n");
        return 2;
    }
    simdjson::padded_string text;
    if (auto error = simdjson::padded_string::load(argv[1]).get(text)) {
        std::fprintf(stderr, "orma_load_floor: %s: %s\n", argv[1], simdjson::error_message(error));
        return 2;
    }
    od::parser parser;
    od::document document;
    od::object top;
    Touched touched;
    simdjson::error_code error = parser.iterate(text).get(document);
    if (!error) error = document.get_object().get(top);
    if (!error) {
        for (auto field : top) {
            std::string_view key;
            if ((error = field.unescaped_key().get(key))) break;
            od::value value;
            if ((error = field.value().get(value))) break;
            if (key == "objects") {
                od::array objects;
                if ((error = value.get_array().get(objects))) break;
                for (auto element : objects) {
                    od::value object;
                    if ((error = element.get(object)) || (error = walkValue(object, touched))) break;
                    ++touched.objects;
                }
                if (error) break;
            } else if ((error = walkValue(value, touched))) {
                break;
            }
        }
    }
    if (error) {
        std::fprintf(stderr, "orma_load_floor: %s: %s\n", argv[1], simdjson::error_message(error));
        return 1;
    }
    std::printf("{\"objects\": %llu, \"texts\": %llu, \"textBytes\": %llu, \"sum\": %llu}\n",
                static_cast<unsigned long long>(touched.objects), static_cast<unsigned long long>(touched.texts),
                static_cast<unsigned long long>(touched.textBytes), static_cast<unsigned long long>(touched.sum));
    return 0;
}

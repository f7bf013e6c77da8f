// Result-buffer lists. Every node and every text comes from the ordinary allocator, so test
// programs that count or fail allocations see them.
#include "host/result_buffer.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "db_impl.h"

namespace OxXd {

// The bounds are inclusive and the first matching range wins. The result tells which member of a
// node's value is in use: oxutBuildList reads its argument by it and oxutRelRb decides by it
// whether there is a text to free.
ValueType valueTypeOf(int code) {
    if (code >= kText && code <= kLastText) return ValueType::kText;
    if (code >= kPoint && code <= kWorldDirection) return ValueType::kPoint;
    if (code >= kReal && code <= kScale) return ValueType::kReal;
    if (code == kInt16) return ValueType::kInt16;
    if (code == kInt32) return ValueType::kInt32;
    return ValueType::kNone;
}

}  // namespace OxXd

// Zeroing the value leaves a text node with a null text until one is attached, so releasing it
// early is harmless. The memory comes from plain operator new, matching the operator delete in
// oxutRelRb.
ResultBuffer* newResultNode(int code) {
    void* place = ::operator new(sizeof(ResultBuffer), std::nothrow);
    if (!place) return nullptr;
    ResultBuffer* node = static_cast<ResultBuffer*>(place);
    node->next = nullptr;
    node->type = static_cast<std::int16_t>(code);
    std::memset(&node->value, 0, sizeof node->value);
    return node;
}

// Copies the terminator too, so text[length] must be readable: "abc" with length 3 takes 4 bytes.
char* copyResultText(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(::operator new(length + 1, std::nothrow));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

ResultBuffer* oxutNewRb(int code) { return newResultNode(code); }

namespace {

// The list oxutBuildList returned last on this thread and its last node, so that a list grown
// call by call (each call splicing the list so far in front of new items) is not walked again
// on every call: storing n items costs n, not n squared. It stands only for as long as both
// nodes live: oxutRelRb forgets it when it frees either. A caller who appends nodes to that list
// by hand is still served right: the walk starts at the remembered node and goes on from there.
struct LastBuiltList {
    ResultBuffer* head = nullptr;
    ResultBuffer* tail = nullptr;
};
thread_local LastBuiltList lastBuilt;

void forgetLastBuiltIf(const ResultBuffer* node) {
    if (node == lastBuilt.head || node == lastBuilt.tail) lastBuilt = LastBuiltList{};
}

/// The last node of `list` (not null).
ResultBuffer* lastNodeOf(ResultBuffer* list) {
    ResultBuffer* tail = list == lastBuilt.head && lastBuilt.tail != nullptr ? lastBuilt.tail : list;
    while (tail->next) tail = tail->next;
    return tail;
}

}  // namespace

int oxutRelRb(ResultBuffer* list) {
    while (list) {
        forgetLastBuiltIf(list);
        ResultBuffer* next = list->next;
        if (OxXd::valueTypeOf(list->type) == OxXd::ValueType::kText) ::operator delete(list->value.text);
        ::operator delete(list);
        list = next;
    }
    return OxUt::kNormal;
}

// After a failure the remaining pairs are still read, so that every list given for splicing
// is freed as the caller expects; only an unknown code ends the reading, since the type of the
// value after it cannot be known.
ResultBuffer* oxutBuildList(int code, ...) {
    va_list args;
    va_start(args, code);
    ResultBuffer* const list = oxutBuildListV(code, args);
    va_end(args);
    return list;
}

ResultBuffer* oxutBuildListV(int code, va_list values) {
    ResultBuffer* head = nullptr;
    ResultBuffer* tail = nullptr;
    bool failed = false;
    va_list args;
    va_copy(args, values);
    for (; code != 0; code = va_arg(args, int)) {
        if (code == OxXd::kSpliceList) {
            ResultBuffer* spliced = va_arg(args, ResultBuffer*);
            if (failed || !spliced) {
                oxutRelRb(spliced);
                failed = true;
                continue;
            }
            (tail ? tail->next : head) = spliced;
            tail = lastNodeOf(spliced);
            continue;
        }
        const OxXd::ValueType type = OxXd::valueTypeOf(code);
        if (type == OxXd::ValueType::kNone) {
            failed = true;
            break;
        }
        ResultBuffer* node = nullptr;
        switch (type) {
        case OxXd::ValueType::kText: {
            const char* text = va_arg(args, const char*);
            if (failed || !text) break;
            node = newResultNode(code);
            if (!node) break;
            node->value.text = copyResultText(text, std::strlen(text));
            if (!node->value.text) {
                ::operator delete(node);
                node = nullptr;
            }
            break;
        }
        case OxXd::ValueType::kPoint: {
            const double* point = va_arg(args, const double*);
            if (failed || !point) break;
            node = newResultNode(code);
            if (node) std::memcpy(node->value.point, point, sizeof node->value.point);
            break;
        }
        case OxXd::ValueType::kReal: {
            const double real = va_arg(args, double);
            if (failed) break;
            node = newResultNode(code);
            if (node) node->value.real = real;
            break;
        }
        case OxXd::ValueType::kInt16:
        case OxXd::ValueType::kInt32: {
            const int value = va_arg(args, int);  // both travel as int
            if (failed) break;
            node = newResultNode(code);
            if (!node) break;
            if (type == OxXd::ValueType::kInt16)
                node->value.int16 = static_cast<std::int16_t>(value);
            else
                node->value.int32 = static_cast<std::int32_t>(value);
            break;
        }
        case OxXd::ValueType::kNone:
            break;
        }
        if (!node) {
            failed = true;
            continue;
        }
        (tail ? tail->next : head) = node;
        tail = node;
    }
    va_end(args);
    if (failed) {
        oxutRelRb(head);
        return nullptr;
    }
    lastBuilt = LastBuiltList{head, tail};
    return head;
}

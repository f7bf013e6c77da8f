#include "host/status.h"

namespace Orma {

const char* statusName(ErrorStatus status) {
    switch (status) {
#define ORMA_ERROR_STATUS_NAME(name, value) \
    case name: return #name;
        ORMA_ERROR_STATUSES(ORMA_ERROR_STATUS_NAME)
#undef ORMA_ERROR_STATUS_NAME
    }
    return "eUnknownStatus";
}

}  // namespace Orma

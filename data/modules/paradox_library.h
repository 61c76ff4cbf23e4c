#pragma once

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace velkoran {

// pxlib, loaded on the first read of a Paradox table: it brings a dozen libraries of its own
// that no station needs at start, and most sessions never read such a table.
struct ParadoxLibrary {
    decltype(&::PX_new) New;
    decltype(&::PX_open_fp) OpenFile;
    decltype(&::PX_close) Close;
    decltype(&::PX_delete) Delete;
    decltype(&::PX_get_num_fields) NumFields;
    decltype(&::PX_get_fields) Fields;
    decltype(&::PX_get_num_records) NumRecords;
    decltype(&::PX_get_record) Record;
    decltype(&::PX_get_data_alpha) DataAlpha;
    decltype(&::PX_get_data_short) DataShort;
    decltype(&::PX_get_data_long) DataLong;
    decltype(&::PX_get_data_double) DataDouble;
};

// The library, loaded and booted once; raises EDatabaseError when it cannot be loaded.
const ParadoxLibrary& Paradox();

}  // namespace velkoran

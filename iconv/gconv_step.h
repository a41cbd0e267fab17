// A conversion (conversion.h) as a step of glibc's iconv, through the module interface of
// <gconv.h>: what a module's gconv_init and gconv do, written once for all four conversions.
//
// The step keeps its state in the conversion's mbstate_t (`__statep`), so a text fed in pieces
// of any size converts as it does in one piece, and a flush (iconv with no input) ends an open
// run and sets the initial state. A step that is not the last hands what it wrote to the next
// step itself; when that one takes only part of it (its output is full, or it met a character
// its charset lacks), the step converts its input again from the state it started in, up to the
// unit where the next step stopped, and leaves its input there. With glibc's IGNORE flag (`iconv
// -c`, //IGNORE) invalid input is skipped and counted as irreversible, and the call still ends
// with an invalid-input status once its input is used, as the system's own charsets do. With
// its TRANSLIT flag a conversion from the internal form gets the system's transliteration
// (transliterate.h) for the call, and the characters it replaces count as irreversible too.
#pragma once

#include "iconv/conversion.h"

#include <cstddef>
#include <gconv.h>
#include <span>

namespace iconvmod {

// The conversions a module offers: given by the module's own file (hz_module.cpp,
// big5_form_module.cpp), for its gconv_init (module_entry.cpp).
std::span<const conversion* const> module_conversions();

// gconv_init: takes on the one of `offered` whose names the step has.
int init_step(__gconv_step* step, std::span<const conversion* const> offered);

// gconv.
int run_step(__gconv_step* step, __gconv_step_data* data, const unsigned char** inbuf,
             const unsigned char* inbufend, unsigned char** outbufstart, std::size_t* irreversible,
             int do_flush, int consume_incomplete);

} // namespace iconvmod

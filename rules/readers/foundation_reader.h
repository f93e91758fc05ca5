#pragma once
// Reading building foundations from the art data, layer by layer.
//
// The stock pass runs for every building type of every rule layer; the custom
// pass follows it while the Ozzar extension's rules are read. Once a type's
// foundation is custom (or refused as out of range) no later layer changes it.

#include <cstdint>
#include <string_view>

#include "rules/model/foundation.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// The stock row named by the section's "Foundation" key; an absent key keeps
// `current_row`, an unknown or over-long name gives row 0.
std::uint8_t read_foundation(ini_read::Reader section, std::uint8_t current_row);

// The stock pass: the image section's value, then the type's own section,
// whose value replaces the image's only when it names a shape other than 1x1.
void read_stock_pass(model::Foundation& f, std::string_view image_name, std::string_view own_id,
                     const ini_read::File& art, const ini_read::Context& context);

// The custom pass over the art section of the type's image; its reads are
// attributed to the Ozzar extension.
void read_custom_pass(model::Foundation& f, ini_read::Reader image_art);

}  // namespace zarnik::rules::readers

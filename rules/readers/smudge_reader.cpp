#include "rules/readers/smudge_reader.h"

#include "util/text/unicode_case.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;

model::SmudgeTypeRegistry smudge_registry_from_ini(const ir::File& rules, const ir::Context& context) {
    model::SmudgeTypeRegistry reg;
    if (!ir::has_section(rules, "SmudgeTypes")) return reg;
    const ir::Reader list = ir::section_of(rules, "SmudgeTypes", context);
    for (std::string_view listed : ir::registry_ids(list)) {
        model::SmudgeTypeDef d;
        d.name = util::text::unicode_upper(listed);
        if (d.name.empty() || reg.find_by_name(d.name)) continue;
        if (ir::has_section(rules, listed)) {
            const ir::Reader in = ir::section_of(rules, listed, context);
            d.crater = ir::read_bool(in, "Crater", false);
            d.burn = ir::read_bool(in, "Burn", false);
            d.width = ir::read_int(in, "Width", 1);
            d.height = ir::read_int(in, "Height", 1);
            if (auto image = ir::read_name(in, "Image", 25)) d.image = std::string(*image);
            d.alpha_image = ir::read_object_alpha_image(in, "");
        }
        reg.add(std::move(d));
    }
    return reg;
}

}  // namespace zarnik::rules::readers

#include "rules/readers/theater.h"

#include "util/platform/ini_roots.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::theater {

const std::array<NamedTheater, 6>& theater_table() {
    static const std::array<NamedTheater, 6> table{{
        {"TEMPERATE",
         {"temperat", "tem", "isotem.pal", "unittem.pal", "temperat.pal",
          {"temperat.mix", "tem.mix", "isotemmd.mix", "isotemp.mix"}, 1.0F}},
        {"SNOW",
         {"snow", "sno", "isosno.pal", "unitsno.pal", "snow.pal",
          {"snowmd.mix", "snow.mix", "sno.mix", "isosnomd.mix", "isosnow.mix"}, 0.8F}},
        {"URBAN",
         {"urban", "urb", "isourb.pal", "uniturb.pal", "urban.pal",
          {"urban.mix", "urb.mix", "isourbmd.mix", "isourb.mix"}, 1.0F}},
        {"LUNAR",
         {"lunar", "lun", "isolun.pal", "unitlun.pal", "lunar.pal",
          {"lunar.mix", "lun.mix", "isolunmd.mix", "isolun.mix"}, 1.0F}},
        {"DESERT",
         {"desert", "des", "isodes.pal", "unitdes.pal", "desert.pal",
          {"desert.mix", "des.mix", "isodesmd.mix", "isodes.mix"}, 1.0F}},
        {"NEWURBAN",
         {"urbann", "ubn", "isoubn.pal", "unitubn.pal", "urbann.pal",
          {"urbann.mix", "ubn.mix", "isoubnmd.mix", "isoubn.mix"}, 1.0F}},
    }};
    return table;
}

const TheaterDef* theater_def(std::string_view theater_name) {
    for (const auto& row : theater_table())
        if (util::text::ascii::iequals(row.name, theater_name)) return &row.def;
    return nullptr;
}

std::string_view theater_extension(std::string_view theater_name) {
    const TheaterDef* def = theater_def(theater_name);
    return def ? def->extension : std::string_view{};
}

float theater_radar_brightness(std::string_view theater_name) {
    const TheaterDef* def = theater_def(theater_name);
    return def ? def->radar_brightness : 1.0F;
}

std::string theater_ini_name(const assets::store::AssetStoreBase& store, std::string_view ini_base) {
    std::string name = store.ini_roots().theater_ini(ini_base);
    // The store's own resolution: a loose file only through its name check,
    // then the registered entries of the mounted archives.
    if (store.get_ref_installed(name)) return name;
    return util::platform::IniRoots::defaults().theater_ini(ini_base);
}

std::vector<std::string> theater_ini_names(const assets::store::AssetStoreBase& store) {
    std::vector<std::string> names;
    names.reserve(theater_table().size());
    for (const auto& row : theater_table()) names.push_back(theater_ini_name(store, row.def.ini_base));
    return names;
}

}  // namespace zarnik::rules::readers::theater

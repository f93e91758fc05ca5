#include "rules/readers/theme_ini.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "assets/media/opus_file.h"
#include "assets/media/wav_file.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::theme_ini {
namespace {

namespace ascii = util::text::ascii;

const ini_read::Section* theme_section(const ini_read::File& ini, std::string_view name) {
    if (const auto* exact = ini.section(name)) return exact;
    for (const auto& section : ini.sections())
        if (ascii::iequals(section.name(), name)) return &section;
    return nullptr;
}

void read_theme(model::ThemeEntry& t, const ini_read::Reader& in) {
    const std::string sound_text = ini_read::read_string(in, "Sound", "", 256);
    const auto first = sound_text.find_first_not_of("#$");
    t.sound = first == std::string::npos ? std::string{} : sound_text.substr(first);
    t.scenario = ini_read::read_int(in, "Scenario", t.scenario);
    t.normal = ini_read::read_bool(in, "Normal", t.normal);
    t.repeat = ini_read::read_bool(in, "Repeat", t.repeat);
    if (const auto side = ini_read::read_name(in, "Side", 128)) t.side = std::string(*side);
    if (t.normal) t.display_name = ini_read::read_string(in, "Name", "", 1024);
}

}  // namespace

std::vector<model::ThemeEntry> catalog_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    std::vector<model::ThemeEntry> catalog;
    if (!ini_read::has_section(ini, "Themes")) return catalog;
    const ini_read::Reader list = ini_read::section_of(ini, "Themes", context);
    for (const std::string& key : list.section().key_order()) {
        const auto name = ini_read::read_name(list, key, 32);
        if (!name) continue;
        auto it = std::ranges::find_if(catalog, [&](const model::ThemeEntry& t) { return ascii::iequals(t.name, *name); });
        if (it == catalog.end()) {
            model::ThemeEntry fresh;
            fresh.name = std::string(*name);
            catalog.push_back(std::move(fresh));
            it = catalog.end() - 1;
        }
        if (const ini_read::Section* section = theme_section(ini, it->name))
            read_theme(*it, ini_read::Reader(*section, context));
    }
    return catalog;
}

std::uint32_t wav_duration_seconds(std::span<const std::uint8_t> bytes) {
    const auto wav = assets::media::WavFile::parse(bytes);
    if (!wav) return 0;
    std::uint64_t per_second = 0;
    if (wav->format_tag == assets::media::WavFile::kFormatPcm) {
        per_second = std::uint64_t{wav->sample_rate} * wav->channels * (wav->bits_per_sample / 8U);
    } else if (wav->format_tag == assets::media::WavFile::kFormatImaAdpcm) {
        const std::uint64_t product = std::uint64_t{wav->sample_rate} * wav->channels * 2U;
        if (product > std::numeric_limits<std::uint32_t>::max()) return 0;
        per_second = product / 4U;
    }
    if (per_second == 0 || per_second > std::numeric_limits<std::uint32_t>::max()) return 0;
    return static_cast<std::uint32_t>(wav->data_size / per_second);
}

void scan_catalog_availability(std::vector<model::ThemeEntry>& entries, const assets::store::AssetStoreBase& store,
                               std::set<std::string>& found) {
    for (auto& t : entries) {
        t.available = false;
        t.duration = 0;
        if (t.sound.empty()) continue;
        // Both names go through the store's resolution (and its name check
        // for loose files); the sound never names a path of its own.
        if (const auto opus = store.get_ref_installed(assets::media::opus_file::override_name(t.sound))) {
            t.available = true;
            const auto seconds = assets::media::opus_file::duration_seconds(*opus);
            t.duration = seconds ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                       *seconds, std::numeric_limits<std::uint32_t>::max()))
                                 : 0;
            found.insert(ascii::lower(t.sound));
            continue;
        }
        if (const auto wav = store.get_ref_installed(fmt::format("{}.wav", t.sound))) {
            t.available = true;
            t.duration = wav_duration_seconds(*wav);
        }
    }
}

}  // namespace zarnik::rules::readers::theme_ini

namespace zarnik::rules::readers::movies {

MovieRegistry MovieRegistry::from_art(const ini_read::File& art, const ini_read::Context& context) {
    MovieRegistry r;
    if (!ini_read::has_section(art, "Movies")) return r;
    const ini_read::Reader in = ini_read::section_of(art, "Movies", context);
    for (const std::string& key : in.section().key_order()) {
        std::string value = ini_read::read_string(in, key, "<none>", 32);
        if (value.empty()) continue;
        if (!r.find_index(value)) r.names_.push_back(std::move(value));
    }
    return r;
}

std::optional<std::uint32_t> MovieRegistry::find_index(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    if (name.size() == 6 && util::text::ascii::iequals(name, "<none>")) return std::nullopt;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (util::text::ascii::iequals(names_[i], name)) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

}  // namespace zarnik::rules::readers::movies

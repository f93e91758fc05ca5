#include "assets/install/resource_filename_patch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "assets/archive/archive_names.h"
#include "util/platform/ini_roots.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::assets::install::resource_filename_patch {

namespace {

using S = ResourceSlot;

constexpr std::array<KnownName, 24> kKnownNames{{
    {0x81c210, "MOVMD%02d.MIX", S::MoviePrefix},
    {0x81c24c, "THEMEMD.MIX", S::ThemeMix},
    {0x81c284, "MULTIMD.MIX", S::MultiplayerMix},
    {0x81c2ec, "MAPSMD%02d.MIX", S::MapPrefix},
    {0x825d94, "THEMEMD.INI", S::Theme},
    {0x825df0, "EVAMD.INI", S::Eva},
    {0x825e50, "SOUNDMD.INI", S::Sound},
    {0x826198, "BATTLEMD.INI", S::Battle},
    {0x82621c, "AIMD.INI", S::Ai},
    {0x826254, "ARTMD.INI", S::Art},
    {0x826260, "RULESMD.INI", S::Rules},
    {0x82668c, "EXPANDMD%02d.MIX", S::ExpansionPrefix},
    {0x8266a0, "MIXFILES\\MOVMD03.MIX", S::CdMovieSubdir03},
    {0x8266b8, "MOVMD03.MIX", S::CdMovieRoot03},
    {0x8266c4, "MIXFILES\\MOVMD*.MIX", S::CdMovieSubdirWildcard},
    {0x8266d8, "MIXFILES\\MOVMD01.MIX", S::CdMovieSubdir01},
    {0x8266f0, "MOVMD01.MIX", S::CdMovieRoot01},
    {0x826748, "MOVMD*.MIX", S::CdMovieRootWildcard},
    {0x82679c, "MAPSMD*.MIX", S::CdMapWildcard},
    {0x8295e8, "%sMD.INI", S::TheaterSuffix},
    {0x830370, "MAPSELMD.INI", S::MapSelect},
    {0x830a18, "MPModesMD.ini", S::Modes},
    {0x839724, "MISSIONMD.INI", S::Mission},
    {0x83f520, "MISSIONSMD.PKT", S::MapCatalog},
}};

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::optional<std::string> ini_name(std::string_view candidate, std::string_view extension) {
    if (!util::platform::ini_roots::validate_basename("patch", candidate, extension)) return std::nullopt;
    const std::string_view head = util::text::utf8::trim_end(candidate.substr(0, candidate.find('.')));
    if (archive::archive_names::reserved_device(head)) return std::nullopt;
    for (char c : candidate) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return std::nullopt;
    }
    return std::string(candidate);
}

struct Section {
    std::array<std::uint8_t, 8> name{};
    std::uint32_t virtual_size = 0;
    std::uint32_t virtual_address = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t raw_pointer = 0;
    std::span<const std::uint8_t> data;  // the raw bytes
    std::size_t mapped() const { return std::min(virtual_size, raw_size); }
    bool named(std::string_view wanted) const {
        std::array<std::uint8_t, 8> padded{};
        std::memcpy(padded.data(), wanted.data(), wanted.size());
        return padded == name;
    }
};

// The finding a patch record gives one known name; absent when the patch
// cannot be read as a new name for it.
std::optional<std::string> finding(const KnownName& entry, std::uint32_t address,
                                   std::span<const std::uint8_t> payload) {
    const std::string_view classic = entry.classic_name;
    const std::uint64_t size = payload.size();
    const std::uint64_t length = classic.size();
    if (address < entry.address || address + size > std::uint64_t{entry.address} + entry.span() ||
        address - entry.address > length) {
        return std::nullopt;
    }
    const std::uint64_t offset = address - entry.address;
    const auto nul = std::find(payload.begin(), payload.end(), std::uint8_t{0});
    std::uint64_t new_length = length;
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    if (nul != payload.end()) {
        if (std::any_of(nul, payload.end(), [](std::uint8_t b) { return b != 0; })) return std::nullopt;
        new_length = offset + static_cast<std::uint64_t>(nul - payload.begin());
    } else if (offset + size != length) {
        const std::size_t dot = classic.rfind('.');
        if (dot == std::string_view::npos || offset + size > dot) return std::nullopt;
        if (!archive::archive_names::plain_stem(classic.substr(offset, size))) return std::nullopt;
        if (!util::text::utf8::valid(text) || !archive::archive_names::plain_stem(text)) return std::nullopt;
    }
    if (length >= 25 || offset + size >= 25 || new_length >= 25) return std::nullopt;
    std::array<char, 24> buffer{};
    std::memcpy(buffer.data(), classic.data(), classic.size());
    std::memcpy(buffer.data() + offset, payload.data(), payload.size());
    const std::string_view patched(buffer.data(), new_length);
    if (!util::text::utf8::valid(patched)) return std::nullopt;
    auto value = resource_name(entry.slot, classic, patched);
    if (!value) return std::nullopt;
    return util::text::ascii::lower(*value);
}

bool target_matches(const Section& targets, std::span<const Section> sections, std::uint32_t image_base,
                    std::string_view host_stem) {
    std::size_t length = targets.mapped();
    if (length > max_table_section) return false;
    length &= ~std::size_t{15};
    if (length == 0) return false;
    for (std::size_t at = 0; at < length; at += 16) {
        const std::uint32_t name_address = u32_at(targets.data, at + 4);
        if (name_address < image_base || sections.empty()) continue;
        const std::uint32_t relative = name_address - image_base;
        const Section* holder = nullptr;
        for (const Section& s : sections) {
            if (s.virtual_address <= relative && (holder == nullptr || s.virtual_address >= holder->virtual_address)) {
                holder = &s;
            }
        }
        if (holder == nullptr) continue;
        const std::size_t offset = relative - holder->virtual_address;
        if (offset >= holder->mapped()) continue;
        const std::size_t window = std::min<std::size_t>(256, holder->mapped() - offset);
        const auto start = holder->data.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto nul = std::find(start, start + static_cast<std::ptrdiff_t>(window), std::uint8_t{0});
        if (nul == start + static_cast<std::ptrdiff_t>(window)) continue;
        const std::size_t count = static_cast<std::size_t>(nul - start);
        if (count == 0 || count > 255) continue;
        if (util::text::ascii::iequals(std::string_view(reinterpret_cast<const char*>(&*start), count), host_stem)) return true;
    }
    return false;
}

}  // namespace

std::string_view slot_name(ResourceSlot slot) {
    static constexpr std::array<std::string_view, 24> names{
        "Rules",         "Art",           "Ai",
        "Sound",         "Eva",           "Theme",
        "Battle",        "Mission",       "MapSelect",
        "Modes",         "MapCatalog",    "TheaterSuffix",
        "ExpansionPrefix", "MapPrefix",   "MultiplayerMix",
        "ThemeMix",      "MoviePrefix",   "CdMapWildcard",
        "CdMovie(RootWildcard)", "CdMovie(SubdirWildcard)", "CdMovie(Root01)",
        "CdMovie(Subdir01)", "CdMovie(Root03)", "CdMovie(Subdir03)"};
    return names[static_cast<std::size_t>(slot)];
}

bool is_cd_slot(ResourceSlot slot) { return slot >= S::CdMapWildcard; }

std::span<const KnownName> known_names() { return kKnownNames; }

std::string_view classic_name(ResourceSlot slot) {
    for (const KnownName& k : kKnownNames) {
        if (k.slot == slot) return k.classic_name;
    }
    return {};
}

std::optional<std::string> resource_name(ResourceSlot slot, std::string_view classic, std::string_view candidate) {
    if (std::any_of(candidate.begin(), candidate.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return std::nullopt;
    }
    const std::size_t c_dot = candidate.rfind('.');
    const std::size_t d_dot = classic.rfind('.');
    if (c_dot == std::string_view::npos || d_dot == std::string_view::npos) return std::nullopt;
    if (!util::text::ascii::iequals(candidate.substr(c_dot + 1), classic.substr(d_dot + 1))) return std::nullopt;
    const std::string_view stem = candidate.substr(0, c_dot);

    switch (slot) {
        case S::Rules: case S::Art: case S::Ai: case S::Sound: case S::Eva: case S::Theme:
        case S::Battle: case S::Mission: case S::MapSelect: case S::Modes:
            return ini_name(candidate, ".ini");
        case S::MapCatalog:
            return ini_name(candidate, ".pkt");
        case S::TheaterSuffix: {
            if (!candidate.starts_with("%s") || c_dot < 2) return std::nullopt;
            const std::string_view middle = candidate.substr(2, c_dot - 2);
            if (middle.empty() || !std::all_of(middle.begin(), middle.end(), util::text::ascii::is_alnum)) return std::nullopt;
            return std::string(middle);
        }
        case S::ExpansionPrefix: case S::MapPrefix: case S::MoviePrefix: {
            if (!stem.ends_with("%02d")) return std::nullopt;
            const std::string_view prefix = stem.substr(0, stem.size() - 4);
            if (!archive::archive_names::plain_stem(prefix)) return std::nullopt;
            return std::string(prefix);
        }
        case S::MultiplayerMix: case S::ThemeMix:
            if (!archive::archive_names::plain_stem(stem) || archive::archive_names::reserved_device(stem)) {
                return std::nullopt;
            }
            return std::string(candidate);
        default: {
            std::string_view w = stem;
            if (classic.starts_with("MIXFILES\\")) {
                const std::size_t slash = w.find('\\');
                if (slash == std::string_view::npos || slash != 8 || !util::text::ascii::iequals(w.substr(0, 8), "mixfiles")) {
                    return std::nullopt;
                }
                w.remove_prefix(9);
            }
            const std::string_view classic_stem = classic.substr(0, d_dot);
            for (std::string_view suffix : {"*", "01", "03"}) {
                if (!classic_stem.ends_with(suffix)) continue;
                if (!w.ends_with(suffix)) return std::nullopt;
                const std::string_view prefix = w.substr(0, w.size() - suffix.size());
                if (!archive::archive_names::plain_stem(prefix)) return std::nullopt;
                return std::string(prefix);
            }
            return std::nullopt;
        }
    }
}

void merge_name(NameMap& names, ResourceSlot slot, const std::optional<std::string>& value) {
    const auto [it, inserted] = names.emplace(slot, value);
    if (inserted) return;
    if (it->second && (!value || *value != *it->second)) it->second.reset();
}

std::optional<std::string> finish_names(NameMap& names, bool cd_layout) {
    if (cd_layout) {
        names.erase(S::MapPrefix);
        if (const auto wildcard = names.find(S::CdMapWildcard); wildcard != names.end()) {
            names.emplace(S::MapPrefix, wildcard->second);
        }
        names.erase(S::MoviePrefix);
        const bool any_movie = std::any_of(names.begin(), names.end(), [](const auto& entry) {
            return entry.first >= S::CdMovieRootWildcard;
        });
        if (any_movie) {
            for (const KnownName& k : kKnownNames) {
                if (k.slot < S::CdMovieRootWildcard) continue;
                std::optional<std::string> value;
                if (const auto found = names.find(k.slot); found != names.end()) {
                    value = found->second;
                    names.erase(found);
                } else if (auto classic = resource_name(k.slot, k.classic_name, k.classic_name)) {
                    value = util::text::ascii::lower(*classic);
                }
                merge_name(names, S::MoviePrefix, value);
            }
            if (!names.at(S::MoviePrefix)) {
                return std::string(
                    "The mod's CD movie filenames do not form one archive family. Set [Archives] MoviePrefix in "
                    "mod.ini to the family to mount.");
            }
        }
    }
    for (auto it = names.begin(); it != names.end();) {
        bool drop = is_cd_slot(it->first);
        if (!drop && it->second) {
            const std::string_view classic = classic_name(it->first);
            const auto stock = resource_name(it->first, classic, classic);
            drop = stock && util::text::ascii::iequals(*stock, *it->second);
        }
        it = drop ? names.erase(it) : std::next(it);
    }
    return std::nullopt;
}

HeaderResult pe_headers(std::span<const std::uint8_t> b) {
    if (b.size() < 2) return NeedMore{64};
    if (b[0] != 'M' || b[1] != 'Z') return NotADll{};
    if (b.size() < 64) return NeedMore{64};
    const std::uint64_t e = u32_at(b, 0x3C);
    if (b.size() < e + 24) return NeedMore{static_cast<std::size_t>(e + 24)};
    const std::size_t pe = static_cast<std::size_t>(e);
    const std::uint16_t sections = u16_at(b, pe + 6);
    const std::uint16_t optional_size = u16_at(b, pe + 20);
    if (u32_at(b, pe) != 0x00004550u || u16_at(b, pe + 4) != 0x14C || (u16_at(b, pe + 22) & 0x2000) == 0 ||
        sections < 1 || sections > 96 || optional_size < 96) {
        return NotADll{};
    }
    const std::uint64_t table = e + 24 + optional_size;
    const std::uint64_t table_end = table + 40u * sections;
    if (b.size() < table_end) return NeedMore{static_cast<std::size_t>(table_end)};
    const std::uint32_t size_of_headers = u32_at(b, pe + 84);
    if (u16_at(b, pe + 24) != 0x10B || size_of_headers < table_end) return NotADll{};
    return PeHeaders{size_of_headers, u32_at(b, pe + 52),
                     b.subspan(static_cast<std::size_t>(table), static_cast<std::size_t>(table_end - table))};
}

ProbeResult patch_header(std::span<const std::uint8_t> first_bytes) {
    const HeaderResult headers = pe_headers(first_bytes);
    if (const auto* need = std::get_if<NeedMore>(&headers)) return *need;
    const auto* found = std::get_if<PeHeaders>(&headers);
    if (found == nullptr) return Probe::Reject;
    for (std::size_t at = 0; at < found->section_table.size(); at += 40) {
        static constexpr std::uint8_t patch[8] = {'.', 'p', 'a', 't', 'c', 'h', 0, 0};
        if (std::memcmp(found->section_table.data() + at, patch, 8) == 0) return Probe::Accept;
    }
    return Probe::Reject;
}

std::optional<NameMap> read(std::span<const std::uint8_t> dll, const std::function<bool()>& hook_lists_declare_hooks,
                            std::string_view host_executable) {
    const HeaderResult parsed = pe_headers(dll);
    const auto* headers = std::get_if<PeHeaders>(&parsed);
    if (headers == nullptr || dll.size() < headers->size_of_headers) return std::nullopt;

    std::vector<Section> sections;
    std::uint64_t virtual_end = headers->size_of_headers;
    std::uint64_t raw_end = headers->size_of_headers;
    for (std::size_t at = 0; at < headers->section_table.size(); at += 40) {
        const auto entry = headers->section_table.subspan(at, 40);
        Section s;
        std::memcpy(s.name.data(), entry.data(), 8);
        s.virtual_size = u32_at(entry, 8);
        s.virtual_address = u32_at(entry, 12);
        s.raw_size = u32_at(entry, 16);
        s.raw_pointer = u32_at(entry, 20);
        if (s.virtual_address < virtual_end) return std::nullopt;
        virtual_end = std::uint64_t{s.virtual_address} + s.virtual_size;
        if (virtual_end > (std::uint64_t{1} << 32)) return std::nullopt;
        if (s.raw_size != 0) {
            if (s.raw_pointer < raw_end) return std::nullopt;
            raw_end = std::uint64_t{s.raw_pointer} + s.raw_size;
        }
        if (std::uint64_t{s.raw_pointer} + s.raw_size > dll.size()) return std::nullopt;
        s.data = dll.subspan(s.raw_pointer, s.raw_size);
        sections.push_back(s);
    }

    const auto only = [&](std::string_view name, bool& several) -> const Section* {
        const Section* found = nullptr;
        for (const Section& s : sections) {
            if (!s.named(name)) continue;
            if (found != nullptr) several = true;
            found = &s;
        }
        return found;
    };
    bool several = false;
    const Section* patch = only(".patch", several);
    if (several || patch == nullptr || patch->virtual_size > patch->raw_size ||
        patch->virtual_size > max_patch_section) {
        return std::nullopt;
    }

    const Section* hooks = only(".dvhks00", several);
    if (several) return std::nullopt;
    if (hooks != nullptr) {
        const std::size_t length = hooks->mapped();
        if (length > max_table_section || length < 16) return std::nullopt;
        bool hooked = false;
        for (std::size_t at = 0; at + 16 <= length && !hooked; at += 16) {
            const std::uint32_t name_address = u32_at(hooks->data, at + 8);
            if (name_address == 0) continue;
            std::uint64_t file_offset = 0;
            for (const Section& s : sections) {
                const std::uint32_t diff = name_address - (s.virtual_address + headers->image_base);
                if (diff < s.raw_size) {
                    file_offset = std::uint64_t{diff} + s.raw_pointer;
                    break;
                }
            }
            hooked = file_offset + 256 <= dll.size();
        }
        if (!hooked) return std::nullopt;
    } else if (!hook_lists_declare_hooks || !hook_lists_declare_hooks()) {
        return std::nullopt;
    }

    const Section* targets = only(".dvexe00", several);
    if (several) return std::nullopt;
    if (targets != nullptr) {
        const std::size_t dot = host_executable.rfind('.');
        if (dot == std::string_view::npos || !util::text::ascii::iequals(host_executable.substr(dot + 1), "exe")) return std::nullopt;
        if (!target_matches(*targets, sections, headers->image_base, host_executable.substr(0, dot))) {
            return std::nullopt;
        }
    }

    NameMap names;
    const auto records = patch->data.first(patch->virtual_size);
    std::size_t at = 0;
    std::size_t count = 0;
    while (true) {
        const std::size_t left = records.size() - at;
        if (left == 0) break;
        if (left < 4) return std::nullopt;
        const std::uint32_t address = u32_at(records, at);
        if (address == 0) break;
        if (count == max_patch_records) return std::nullopt;
        ++count;
        if (left < 8) return std::nullopt;
        const std::uint32_t size = u32_at(records, at + 4);
        if (std::uint64_t{address} + size > (std::uint64_t{1} << 32) || size > left - 8) return std::nullopt;
        const auto payload = records.subspan(at + 8, size);
        if (size != 0) {
            const std::uint64_t end = std::uint64_t{address} + size;
            for (auto k = kKnownNames.rbegin(); k != kKnownNames.rend(); ++k) {
                if (k->address >= end) continue;
                if (std::uint64_t{k->address} + k->span() <= address) break;
                merge_name(names, k->slot, finding(*k, address, payload));
            }
        }
        at += 8 + size;
    }
    return names;
}

}  // namespace zarnik::assets::install::resource_filename_patch

#include "assets/store/asset_manager.h"

#include <algorithm>
#include <system_error>

#include "util/fatal.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::assets::store {

const AssetLocation* IdIndex::find(std::uint32_t id) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slot_of(id);; slot = (slot + 1) & mask) {
        const Slot& s = slots_[slot];
        if (!s.used) return nullptr;
        if (s.id == id) return &s.location;
    }
}

bool IdIndex::insert_first(std::uint32_t id, AssetLocation location) {
    if ((size_ + 1) * 2 > slots_.size()) grow(size_ + 1);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slot_of(id);; slot = (slot + 1) & mask) {
        Slot& s = slots_[slot];
        if (!s.used) {
            s = Slot{id, true, location};
            ++size_;
            return true;
        }
        if (s.id == id) return false;
    }
}

const AssetLocation& IdIndex::at(std::uint32_t id) const {
    const AssetLocation* found = find(id);
    ZARNIK_ASSERT(found != nullptr, "id present in the index");
    return *found;
}

void IdIndex::clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    size_ = 0;
}

void IdIndex::reserve(std::size_t count) {
    if (count * 2 > slots_.size()) grow(count);
}

void IdIndex::grow(std::size_t capacity) {
    std::size_t size = 16;
    std::uint32_t shift = 28;
    while (size < capacity * 2) {
        size *= 2;
        --shift;
    }
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    shift_ = shift;
    size_ = 0;
    for (const Slot& s : old)
        if (s.used) insert_first(s.id, s.location);
}

}  // namespace zarnik::assets::store

namespace zarnik::assets::store::asset_manager {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string nested_label(std::string_view parent, std::string_view name) {
    std::string out(parent);
    out += " -> ";
    out += name;
    return out;
}

bool archive_name_matches(std::string_view label, std::string_view wanted) {
    if (util::text::ascii::iequals(label, wanted)) return true;
    constexpr std::string_view kNested = "nested:";
    if (label.starts_with(kNested) && util::text::ascii::iequals(trim(label.substr(kNested.size())), wanted)) return true;
    if (auto arrow = label.rfind("->"); arrow != std::string_view::npos) {
        if (util::text::ascii::iequals(trim(label.substr(arrow + 2)), wanted)) return true;
    }
    return false;
}

bool is_md_startup_archive(std::string_view name) {
    std::string_view stem = name;
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) stem = name.substr(0, dot);
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.remove_suffix(1);
    if (stem.size() <= 2) return false;
    return util::text::ascii::iequals(stem.substr(stem.size() - 2), "md");
}

bool mix_wildcard_family_matches(const std::filesystem::path& file, std::string_view prefix) {
    const std::string name = file.filename().string();
    if (!util::text::utf8::valid(name)) return false;
    // Stem and extension as the path library splits them: a leading dot
    // belongs to the stem.
    const std::string stem = file.stem().string();
    const std::string ext = file.extension().string();
    if (stem.empty() || ext.size() != 4 || !util::text::ascii::iequals(ext.substr(1), "mix")) return false;
    if (prefix.empty()) return true;
    if (stem.size() < prefix.size()) return false;
    // The prefix must end on a character boundary of the stem.
    if (prefix.size() < stem.size() && (static_cast<unsigned char>(stem[prefix.size()]) & 0xC0) == 0x80) return false;
    return util::text::ascii::iequals(std::string_view(stem).substr(0, prefix.size()), prefix);
}

std::optional<std::string> loose_lookup_key(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::nullopt;
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (!util::text::utf8::valid(name)) return std::nullopt;
    return util::text::ascii::lower(name);
}

bool retail_enumerated_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && !ec;
}

void index_first_matches(IdIndex& index, std::size_t position, const archive::MixArchive& archive) {
    for (const archive::MixEntry& entry : archive.entries()) {
        const auto id = static_cast<std::uint32_t>(entry.id);
        index.insert_first(id, AssetLocation{position, id});
    }
}

std::optional<archive::MixArchive> nested_archive(const archive::MixArchive& archive, std::uint32_t id) {
    auto nested = archive.nested_archive_by_id(id);
    if (!nested || !*nested) return std::nullopt;
    return std::move(**nested);
}

}  // namespace zarnik::assets::store::asset_manager

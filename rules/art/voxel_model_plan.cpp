#include "rules/art/voxel_model_plan.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "rules/ini/classic_readers.h"
#include "util/fatal.h"
#include "util/save/saved_hash.h"
#include "util/text/ascii.h"

namespace zarnik::rules::art {

namespace cv = condition_variant;
namespace rv = reference_variant;

namespace {

constexpr std::uint64_t kIdSpace = std::uint64_t{1} << 32;

LibraryRequest request_of(LibraryKind kind, std::string_view image) {
    return LibraryRequest{kind, util::text::ascii::upper(image)};
}

std::string indexed_name(std::string_view image, std::string_view part, std::size_t gun) {
    std::string name(image);
    name += part;
    if (gun != 0) name += std::to_string(gun);
    return name;
}

}  // namespace

std::vector<PlanId> ModelSlots::references() const {
    std::vector<PlanId> out{main.vxl, main.hva, auxiliary.vxl, auxiliary.hva, barrel.vxl, barrel.hva};
    out.reserve(6 + indexed.size() * 4);
    for (const auto& g : indexed) {
        out.insert(out.end(), {g.turret.vxl, g.turret.hva, g.barrel.vxl, g.barrel.hva});
    }
    return out;
}

std::vector<PlanId*> ModelSlots::references_mut() {
    std::vector<PlanId*> out{&main.vxl, &main.hva, &auxiliary.vxl, &auxiliary.hva, &barrel.vxl, &barrel.hva};
    out.reserve(6 + indexed.size() * 4);
    for (auto& g : indexed) {
        out.insert(out.end(), {&g.turret.vxl, &g.turret.hva, &g.barrel.vxl, &g.barrel.hva});
    }
    return out;
}

VoxelModelPlan::VoxelModelPlan()
    : conditions{cv::False{}, cv::True{}}, references{rv::Null{}} {}

const Condition& VoxelModelPlan::condition_at(PlanId c) const {
    ZARNIK_ASSERT(c < conditions.size(), "voxel plan condition id in range");
    return conditions[c];
}

const Reference& VoxelModelPlan::reference_at(PlanId r) const {
    ZARNIK_ASSERT(r < references.size(), "voxel plan reference id in range");
    return references[r];
}

namespace {

// Interns a value: its id when an equal one is held, else the next id. The
// index is a cache, rebuilt when its size differs from the sequence's.
template <typename T>
PlanId intern(std::vector<T>& values, std::map<T, PlanId>& index, const T& value, std::string_view space) {
    if (index.size() != values.size()) {
        index.clear();
        for (std::size_t i = 0; i < values.size(); ++i) index.emplace(values[i], static_cast<PlanId>(i));
    }
    if (auto it = index.find(value); it != index.end()) return it->second;
    if (values.size() >= kIdSpace) util::fatal(space);
    const auto id = static_cast<PlanId>(values.size());
    values.push_back(value);
    index.emplace(value, id);
    return id;
}

}  // namespace

PlanId VoxelModelPlan::condition(const Condition& c) {
    return intern(conditions, condition_index_, c, "voxel condition identity space");
}

PlanId VoxelModelPlan::reference(const Reference& r) {
    return intern(references, reference_index_, r, "voxel reference identity space");
}

PlanId VoxelModelPlan::negate(PlanId c) {
    if (c == kFalse) return kTrue;
    if (c == kTrue) return kFalse;
    if (const auto* n = std::get_if<cv::Not>(&condition_at(c))) return n->operand;
    return condition(cv::Not{c});
}

void VoxelModelPlan::terms(PlanId c, bool is_and, std::set<PlanId>& out) const {
    // The set does not depend on the walk order, so an explicit stack serves.
    std::vector<PlanId> stack{c};
    while (!stack.empty()) {
        const PlanId at = stack.back();
        stack.pop_back();
        const Condition& node = condition_at(at);
        if (is_and) {
            if (const auto* a = std::get_if<cv::And>(&node)) {
                stack.push_back(a->right);
                stack.push_back(a->left);
                continue;
            }
        } else if (const auto* o = std::get_if<cv::Or>(&node)) {
            stack.push_back(o->right);
            stack.push_back(o->left);
            continue;
        }
        out.insert(at);
    }
}

PlanId VoxelModelPlan::combine(PlanId a, PlanId b, bool is_and) {
    const PlanId absorbing = is_and ? kFalse : kTrue;
    const PlanId identity = is_and ? kTrue : kFalse;
    std::set<PlanId> set;
    terms(a, is_and, set);
    terms(b, is_and, set);
    if (set.contains(absorbing)) return absorbing;
    set.erase(identity);
    for (PlanId m : set) {
        if (const auto* n = std::get_if<cv::Not>(&condition_at(m)); n && set.contains(n->operand)) return absorbing;
    }
    std::vector<PlanId> dropped;
    for (PlanId m : set) {
        std::set<PlanId> inner;
        terms(m, !is_and, inner);
        if (inner.size() < 2) continue;
        if (std::ranges::any_of(inner, [&](PlanId t) { return set.contains(t); })) dropped.push_back(m);
    }
    for (PlanId m : dropped) set.erase(m);
    if (set.empty()) return identity;
    auto it = set.begin();
    PlanId result = *it;
    for (++it; it != set.end(); ++it) {
        result = is_and ? condition(cv::And{result, *it}) : condition(cv::Or{result, *it});
    }
    return result;
}

PlanId VoxelModelPlan::assuming(PlanId r, PlanId c, bool value) {
    const auto* s = std::get_if<rv::Select>(&reference_at(r));
    if (!s) return r;
    while (s->condition == c) {
        r = value ? s->then : s->otherwise;
        s = std::get_if<rv::Select>(&reference_at(r));
        if (!s) return r;
    }
    const rv::Select node = *s;
    const PlanId t = assuming(node.then, c, value);
    const PlanId e = assuming(node.otherwise, c, value);
    if (t == e) return t;
    return reference(rv::Select{node.condition, t, e});
}

PlanId VoxelModelPlan::select(PlanId c, PlanId then, PlanId otherwise) {
    if (c == kTrue || then == otherwise) return then;
    if (c == kFalse) return otherwise;
    const PlanId t = assuming(then, c, true);
    const PlanId e = assuming(otherwise, c, false);
    if (t == e) return t;
    return reference(rv::Select{c, t, e});
}

PlanId VoxelModelPlan::allocate(LibraryKind kind, std::string_view image) {
    ZARNIK_ASSERT(allocations.size() < kIdSpace, "voxel allocation identity space");
    const auto id = static_cast<PlanId>(allocations.size());
    allocations.push_back(Allocation{request_of(kind, image), kFalse});
    return reference(rv::Allocation{id});
}

void VoxelModelPlan::retire(PlanId r, PlanId c) {
    if (c == kFalse) return;
    const Reference node = reference_at(r);
    if (const auto* a = std::get_if<rv::Allocation>(&node)) {
        ZARNIK_ASSERT(a->id < allocations.size(), "voxel plan allocation id in range");
        const PlanId retired = combine(allocations[a->id].retired, c, false);
        allocations[a->id].retired = retired;
    } else if (const auto* s = std::get_if<rv::Select>(&node)) {
        const PlanId when_then = combine(c, s->condition, true);
        const PlanId when_else = combine(c, negate(s->condition), true);
        retire(s->then, when_then);
        retire(s->otherwise, when_else);
    }
}

void VoxelModelPlan::clear(ModelPair& pair, PlanId c) {
    retire(pair.vxl, c);
    retire(pair.hva, c);
    pair.vxl = select(c, kNull, pair.vxl);
    pair.hva = select(c, kNull, pair.hva);
}

PlanId VoxelModelPlan::replace_pair(ModelPair& pair, std::string_view image, PlanId when, bool retire_old) {
    if (retire_old) {
        retire(pair.vxl, when);
        retire(pair.hva, when);
    }
    const PlanId v = allocate(LibraryKind::Vxl, image);
    const PlanId h = allocate(LibraryKind::Hva, image);
    if (when != kFalse) {
        pair.vxl = select(when, v, pair.vxl);
        pair.hva = select(when, h, pair.hva);
    }
    const PlanId valid_vxl = condition(cv::Valid{request_of(LibraryKind::Vxl, image)});
    const PlanId valid_hva = condition(cv::Valid{request_of(LibraryKind::Hva, image)});
    return combine(valid_vxl, valid_hva, true);
}

PlanId VoxelModelPlan::optional_pair(ModelPair& pair, std::string_view image, PlanId when, bool retire_old) {
    const PlanId p = condition(cv::Present{request_of(LibraryKind::Vxl, image)});
    const PlanId c = combine(when, p, true);
    const PlanId v = replace_pair(pair, image, c, retire_old);
    return combine(c, negate(v), true);
}

void VoxelModelPlan::load_generic(ModelSlots& slots, const GenericModelSource& source, bool ozzar_way) {
    const std::string& image = source.image;
    retire(slots.main.vxl, kTrue);
    retire(slots.main.hva, kTrue);
    slots.main = {};

    const PlanId body = condition(cv::Present{request_of(LibraryKind::Vxl, image)});
    const PlanId body_valid = replace_pair(slots.main, image, body, true);
    PlanId fail = negate(combine(body, body_valid, true));

    if (ozzar_way && source.vehicle && source.no_spawn_alt) {
        const std::string alt = image + "WO";
        const PlanId present = condition(cv::Present{request_of(LibraryKind::Vxl, alt)});
        const PlanId valid_vxl = condition(cv::Valid{request_of(LibraryKind::Vxl, alt)});
        const PlanId valid_hva = condition(cv::Valid{request_of(LibraryKind::Hva, alt)});
        const PlanId ok = combine(present, combine(valid_vxl, valid_hva, true), true);
        fail = combine(fail, negate(ok), false);
    }

    const bool multi = source.vehicle && source.turret_count > 0 && !source.gattling;
    if (source.vehicle && !source.turret) {
        if (source.apc) fail = combine(fail, optional_pair(slots.auxiliary, image + "W", kTrue, true), false);
        if (source.no_spawn_alt && !ozzar_way) {
            fail = combine(fail, optional_pair(slots.auxiliary, image + "WO", kTrue, true), false);
        }
    } else if (multi) {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(source.turret_count), kMaxIndexedGuns);
        if (slots.indexed.size() < n) slots.indexed.resize(n);
        PlanId guard = kTrue;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string name = indexed_name(image, "TUR", i);
            const PlanId p = condition(cv::Present{request_of(LibraryKind::Vxl, name)});
            const PlanId c = combine(guard, p, true);
            const PlanId v = replace_pair(slots.indexed[i].turret, name, c, true);
            const PlanId ok = combine(p, v, true);
            fail = combine(fail, combine(guard, negate(ok), true), false);
            guard = combine(guard, ok, true);
        }
        PlanId r = optional_pair(slots.indexed[0].barrel, image + "BARL", kTrue, false);
        fail = combine(fail, r, false);
        PlanId barrel_guard = combine(kTrue, negate(r), true);
        for (std::size_t j = 1; j < n; ++j) {
            r = optional_pair(slots.indexed[j].barrel, indexed_name(image, "BARL", j), barrel_guard, false);
            fail = combine(fail, r, false);
            barrel_guard = combine(barrel_guard, negate(r), true);
        }
    } else {
        fail = combine(fail, optional_pair(slots.auxiliary, image + "TUR", kTrue, true), false);
        fail = combine(fail, optional_pair(slots.barrel, image + "BARL", kTrue, true), false);
        clear(slots.main, fail);
        clear(slots.auxiliary, fail);
    }

    clear(slots.main, fail);
    if (multi) {
        for (auto& gun : slots.indexed) {
            clear(gun.turret, fail);
            clear(gun.barrel, fail);
        }
    } else {
        clear(slots.auxiliary, fail);
    }
}

std::vector<const LibraryRequest*> VoxelModelPlan::requests() const {
    std::vector<const LibraryRequest*> out;
    out.reserve(allocations.size());
    for (const auto& a : allocations) out.push_back(&a.request);
    for (const auto& c : conditions) {
        if (const auto* p = std::get_if<cv::Present>(&c)) out.push_back(&p->request);
        if (const auto* v = std::get_if<cv::Valid>(&c)) out.push_back(&v->request);
    }
    return out;
}

namespace {

// Copies what the slots reach from an old plan into a fresh one. Both walks
// are post-order with explicit stacks, interning operands before their node
// in the order a recursive copy would.
class PlanCopier {
public:
    PlanCopier(const VoxelModelPlan& old, VoxelModelPlan& fresh) : old_(old), fresh_(fresh) {}

    PlanId copy_condition(PlanId root) {
        if (auto it = conditions_.find(root); it != conditions_.end()) return it->second;
        struct Frame {
            PlanId id;
            bool expanded;
        };
        std::vector<Frame> stack{{root, false}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (conditions_.contains(f.id)) {
                stack.pop_back();
                continue;
            }
            ZARNIK_ASSERT(f.id < old_.conditions.size(), "voxel plan condition id in range");
            const Condition& node = old_.conditions[f.id];
            if (!f.expanded) {
                f.expanded = true;
                // Pushed in reverse so the left operand is copied first.
                if (const auto* n = std::get_if<cv::Not>(&node)) {
                    stack.push_back({n->operand, false});
                } else if (const auto* a = std::get_if<cv::And>(&node)) {
                    stack.push_back({a->right, false});
                    stack.push_back({a->left, false});
                } else if (const auto* o = std::get_if<cv::Or>(&node)) {
                    stack.push_back({o->right, false});
                    stack.push_back({o->left, false});
                }
                continue;
            }
            PlanId copy = 0;
            if (std::holds_alternative<cv::False>(node)) {
                copy = VoxelModelPlan::kFalse;
            } else if (std::holds_alternative<cv::True>(node)) {
                copy = VoxelModelPlan::kTrue;
            } else if (const auto* n = std::get_if<cv::Not>(&node)) {
                copy = fresh_.negate(conditions_.at(n->operand));
            } else if (const auto* a = std::get_if<cv::And>(&node)) {
                copy = fresh_.combine(conditions_.at(a->left), conditions_.at(a->right), true);
            } else if (const auto* o = std::get_if<cv::Or>(&node)) {
                copy = fresh_.combine(conditions_.at(o->left), conditions_.at(o->right), false);
            } else {
                copy = fresh_.condition(node);
            }
            conditions_.emplace(f.id, copy);
            stack.pop_back();
        }
        return conditions_.at(root);
    }

    PlanId copy_reference(PlanId root) {
        if (auto it = references_.find(root); it != references_.end()) return it->second;
        struct Frame {
            PlanId id;
            int step;  // Select: 0 condition, 1 then, 2 else, 3 build
        };
        std::vector<Frame> stack{{root, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (references_.contains(f.id)) {
                stack.pop_back();
                continue;
            }
            ZARNIK_ASSERT(f.id < old_.references.size(), "voxel plan reference id in range");
            const Reference& node = old_.references[f.id];
            if (std::holds_alternative<rv::Null>(node)) {
                references_.emplace(f.id, VoxelModelPlan::kNull);
                stack.pop_back();
            } else if (const auto* a = std::get_if<rv::Allocation>(&node)) {
                references_.emplace(f.id, copy_allocation(a->id));
                stack.pop_back();
            } else {
                const auto& s = std::get<rv::Select>(node);
                if (f.step == 0) {
                    f.step = 1;
                    copy_condition(s.condition);
                } else if (f.step == 1) {
                    f.step = 2;
                    stack.push_back({s.then, 0});
                } else if (f.step == 2) {
                    f.step = 3;
                    stack.push_back({s.otherwise, 0});
                } else {
                    const PlanId copy = fresh_.select(conditions_.at(s.condition), references_.at(s.then),
                                                      references_.at(s.otherwise));
                    references_.emplace(f.id, copy);
                    stack.pop_back();
                }
            }
        }
        return references_.at(root);
    }

private:
    PlanId copy_allocation(PlanId i) {
        ZARNIK_ASSERT(i < old_.allocations.size(), "voxel plan allocation id in range");
        const Allocation& a = old_.allocations[i];
        if (a.retired == VoxelModelPlan::kTrue) return VoxelModelPlan::kNull;
        if (auto it = allocations_.find(i); it != allocations_.end()) {
            return fresh_.reference(rv::Allocation{it->second});
        }
        const PlanId retired = copy_condition(a.retired);
        ZARNIK_ASSERT(fresh_.allocations.size() < kIdSpace, "voxel allocation identity space");
        const auto id = static_cast<PlanId>(fresh_.allocations.size());
        fresh_.allocations.push_back(Allocation{a.request, retired});
        allocations_.emplace(i, id);
        return fresh_.reference(rv::Allocation{id});
    }

    const VoxelModelPlan& old_;
    VoxelModelPlan& fresh_;
    std::unordered_map<PlanId, PlanId> conditions_;
    std::unordered_map<PlanId, PlanId> references_;
    std::unordered_map<PlanId, PlanId> allocations_;
};

}  // namespace

void VoxelModelPlan::compact(std::span<ModelSlots* const> slots) {
    VoxelModelPlan old = std::exchange(*this, VoxelModelPlan{});
    PlanCopier copier(old, *this);
    for (ModelSlots* s : slots) {
        for (PlanId* id : s->references_mut()) *id = copier.copy_reference(*id);
    }
}

bool VoxelModelPlan::validate() const {
    if (conditions.size() < 2 || !std::holds_alternative<cv::False>(conditions[0]) ||
        !std::holds_alternative<cv::True>(conditions[1])) {
        return false;
    }
    if (references.empty() || !std::holds_alternative<rv::Null>(references[0])) return false;
    if (conditions.size() >= kIdSpace || references.size() >= kIdSpace || allocations.size() >= kIdSpace) return false;
    for (const LibraryRequest* q : requests()) {
        if (q->image.size() > 512 || q->image.find('\0') != std::string::npos) return false;
    }
    // Operands precede their nodes, so one pass in id order bounds the depth.
    std::vector<std::uint32_t> depth(conditions.size(), 0);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const auto below = [&](PlanId op) { return op < i; };
        std::uint32_t d = 0;
        if (const auto* n = std::get_if<cv::Not>(&conditions[i])) {
            if (!below(n->operand)) return false;
            d = depth[n->operand] + 1;
        } else if (const auto* a = std::get_if<cv::And>(&conditions[i])) {
            if (!below(a->left) || !below(a->right)) return false;
            d = std::max(depth[a->left], depth[a->right]) + 1;
        } else if (const auto* o = std::get_if<cv::Or>(&conditions[i])) {
            if (!below(o->left) || !below(o->right)) return false;
            d = std::max(depth[o->left], depth[o->right]) + 1;
        }
        if (d > kMaxNesting) return false;
        depth[i] = d;
    }
    // Paths through shared Select branches multiply; the walks over a
    // reference (`retire`, `assuming`) visit every path, so their number is
    // bounded as the depth is.
    std::vector<std::uint32_t> ref_depth(references.size(), 0);
    std::vector<std::uint32_t> paths(references.size(), 1);
    for (std::size_t i = 0; i < references.size(); ++i) {
        if (const auto* a = std::get_if<rv::Allocation>(&references[i])) {
            if (a->id >= allocations.size()) return false;
        } else if (const auto* s = std::get_if<rv::Select>(&references[i])) {
            if (s->condition >= conditions.size() || s->then >= i || s->otherwise >= i) return false;
            ref_depth[i] = std::max(ref_depth[s->then], ref_depth[s->otherwise]) + 1;
            paths[i] = paths[s->then] + paths[s->otherwise];
            if (ref_depth[i] > kMaxNesting || paths[i] > kMaxPaths) return false;
        }
    }
    return std::ranges::all_of(allocations, [&](const Allocation& a) { return a.retired < conditions.size(); });
}

bool VoxelModelPlan::valid_slots(const ModelSlots& slots) const {
    if (slots.indexed.size() > kMaxIndexedGuns) return false;
    // Validity per reference and kind, judged once per node in id order
    // (branches precede their Select), so shared branches cost nothing extra.
    std::vector<std::uint8_t> valid_for(references.size(), 0);  // bit 0: Vxl, bit 1: Hva
    for (std::size_t i = 0; i < references.size(); ++i) {
        const Reference& r = references[i];
        std::uint8_t bits = 0;
        if (std::holds_alternative<rv::Null>(r)) {
            bits = 3;
        } else if (const auto* a = std::get_if<rv::Allocation>(&r)) {
            if (a->id < allocations.size()) bits = allocations[a->id].request.kind == LibraryKind::Vxl ? 1 : 2;
        } else {
            const auto& s = std::get<rv::Select>(r);
            if (s.then < i && s.otherwise < i) bits = valid_for[s.then] & valid_for[s.otherwise];
        }
        valid_for[i] = bits;
    }
    const auto ok = [&](PlanId id, LibraryKind kind) {
        return id < valid_for.size() && (valid_for[id] & (kind == LibraryKind::Vxl ? 1 : 2)) != 0;
    };
    const auto pair_ok = [&](const ModelPair& p) { return ok(p.vxl, LibraryKind::Vxl) && ok(p.hva, LibraryKind::Hva); };
    if (!pair_ok(slots.main) || !pair_ok(slots.auxiliary) || !pair_ok(slots.barrel)) return false;
    return std::ranges::all_of(slots.indexed,
                               [&](const ModelGunSlots& g) { return pair_ok(g.turret) && pair_ok(g.barrel); });
}

void VoxelModelPlan::hash(util::save::StateHasher& h) const { util::save::hash_value(h, *this); }

std::optional<Allocation> ResolvedPlan::library(PlanId r) const {
    for (;;) {
        ZARNIK_ASSERT(r < plan->references.size(), "voxel plan reference id in range");
        const Reference& node = plan->references[r];
        if (const auto* s = std::get_if<rv::Select>(&node)) {
            ZARNIK_ASSERT(s->condition < truth.size(), "voxel plan truth covers every condition");
            r = truth[s->condition] ? s->then : s->otherwise;
            continue;
        }
        if (std::holds_alternative<rv::Null>(node)) return std::nullopt;
        const auto id = std::get<rv::Allocation>(node).id;
        ZARNIK_ASSERT(id < plan->allocations.size(), "voxel plan allocation id in range");
        const Allocation& a = plan->allocations[id];
        ZARNIK_ASSERT(a.retired < truth.size(), "voxel plan truth covers every condition");
        if (truth[a.retired]) return std::nullopt;
        return a;
    }
}

namespace voxel_frame_catalog {

BuildingVoxelNames building_voxel_pair_names(std::string_view turret_anim,
                                             std::optional<std::string_view> barrel_file) {
    std::string t = util::text::ascii::upper(turret_anim);
    if (t.size() >= 4) {
        if (const auto k = t.find("TUR", 4); k != std::string::npos) {
            std::string barrel = t.substr(0, k) + "BARL";
            return {std::move(t), std::move(barrel)};
        }
    }
    if (barrel_file) return {std::nullopt, util::text::ascii::upper(*barrel_file)};
    return {std::nullopt, std::move(t)};
}

std::optional<BuildingVoxelNames> building_voxel_read_names(ini::SectionReader section) {
    const bool turret_voxel = ini::read_bool(section, "TurretAnimIsVoxel", false);
    const bool barrel_voxel = ini::read_bool(section, "BarrelAnimIsVoxel", false);
    if (!turret_voxel && !barrel_voxel) return std::nullopt;
    const std::string turret_anim = ini::read_string(section, "TurretAnim", "", 16);
    if (barrel_voxel) {
        const std::string barrel_file = ini::read_string(section, "VoxelBarrelFile", "", 16);
        return building_voxel_pair_names(turret_anim, barrel_file);
    }
    return building_voxel_pair_names(turret_anim, std::nullopt);
}

}  // namespace voxel_frame_catalog

}  // namespace zarnik::rules::art

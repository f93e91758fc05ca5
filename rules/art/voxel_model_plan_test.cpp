#include "rules/art/voxel_model_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/ini/ini_parser.h"
#include "util/fatal.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::art {
namespace {

namespace cv = condition_variant;
namespace rv = reference_variant;
namespace sc = util::save::save_codec;
using P = VoxelModelPlan;

PlanId present(P& p, std::string_view image) { return p.condition(cv::Present{{LibraryKind::Vxl, std::string(image)}}); }

// Truth of every condition from the sets of present and valid files.
ResolvedPlan resolve(const P& p, const std::set<std::string>& present_files, const std::set<std::string>& valid_files) {
    ResolvedPlan r{&p, std::vector<bool>(p.conditions.size(), false)};
    for (std::size_t i = 0; i < p.conditions.size(); ++i) {
        const Condition& c = p.conditions[i];
        const auto key = [](const LibraryRequest& q) { return q.image + (q.kind == LibraryKind::Vxl ? ".VXL" : ".HVA"); };
        if (std::holds_alternative<cv::True>(c)) r.truth[i] = true;
        if (const auto* x = std::get_if<cv::Present>(&c)) r.truth[i] = present_files.contains(key(x->request));
        if (const auto* x = std::get_if<cv::Valid>(&c)) r.truth[i] = valid_files.contains(key(x->request));
        if (const auto* x = std::get_if<cv::Not>(&c)) r.truth[i] = !r.truth[x->operand];
        if (const auto* x = std::get_if<cv::And>(&c)) r.truth[i] = r.truth[x->left] && r.truth[x->right];
        if (const auto* x = std::get_if<cv::Or>(&c)) r.truth[i] = r.truth[x->left] || r.truth[x->right];
    }
    return r;
}

std::string resolved_name(const ResolvedPlan& r, PlanId id) {
    auto a = r.library(id);
    if (!a) return "-";
    return a->request.image + (a->request.kind == LibraryKind::Vxl ? ".VXL" : ".HVA");
}

TEST(VoxelModelPlan, CombineIsCanonical) {
    P p;
    const PlanId a = present(p, "A"), b = present(p, "B"), c = present(p, "C");
    EXPECT_EQ(p.combine(a, a, true), a);
    EXPECT_EQ(p.combine(a, a, false), a);
    EXPECT_EQ(p.combine(P::kFalse, a, true), P::kFalse);
    EXPECT_EQ(p.combine(P::kTrue, a, true), a);
    EXPECT_EQ(p.combine(a, p.negate(a), true), P::kFalse);
    EXPECT_EQ(p.combine(a, p.negate(a), false), P::kTrue);
    EXPECT_EQ(p.combine(a, b, true), p.combine(b, a, true));
    EXPECT_EQ(p.combine(p.combine(a, b, true), c, true), p.combine(a, p.combine(b, c, true), true));
    EXPECT_EQ(p.combine(a, p.combine(a, b, false), true), a);
    EXPECT_EQ(p.combine(a, p.combine(a, b, true), false), a);
    // The fold is left-deep in ascending id order.
    const PlanId abc = p.combine(c, p.combine(b, a, true), true);
    const auto& top = std::get<cv::And>(p.conditions[abc]);
    EXPECT_EQ(top.right, c);
    EXPECT_EQ(std::get<cv::And>(p.conditions[top.left]), (cv::And{a, b}));
    const std::size_t before = p.conditions.size();
    EXPECT_EQ(p.negate(p.negate(a)), a);
    EXPECT_EQ(p.conditions.size(), before);  // Not(a) was interned above; Not(Not(a)) never is
}

TEST(VoxelModelPlan, SelectAndRetire) {
    P p;
    const PlanId a = present(p, "A");
    const PlanId x = p.allocate(LibraryKind::Vxl, "x"), y = p.allocate(LibraryKind::Vxl, "y");
    EXPECT_EQ(p.allocations[0].request.image, "X");
    EXPECT_EQ(p.select(P::kTrue, x, y), x);
    EXPECT_EQ(p.select(P::kFalse, x, y), y);
    const PlanId s = p.select(a, x, y);
    EXPECT_EQ(p.select(a, s, y), s);  // the inner choice on a is already decided
    EXPECT_EQ(p.assuming(s, a, false), y);

    const auto retired_before = p.allocations;
    p.retire(s, P::kFalse);
    EXPECT_EQ(p.allocations, retired_before);
    p.retire(s, P::kTrue);
    EXPECT_EQ(p.allocations[0].retired, a);
    EXPECT_EQ(p.allocations[1].retired, p.negate(a));
}

TEST(VoxelModelPlan, ReplacePairUnderFalseStillAllocates) {
    P p;
    ModelPair pair;
    const PlanId v = p.replace_pair(pair, "body", P::kFalse, true);
    EXPECT_EQ(pair, ModelPair{});
    EXPECT_EQ(p.allocations.size(), 2u);
    EXPECT_EQ(p.conditions[v], (Condition{cv::And{2, 3}}));
    EXPECT_EQ(p.conditions[2], (Condition{cv::Valid{{LibraryKind::Vxl, "BODY"}}}));
    EXPECT_EQ(p.conditions[3], (Condition{cv::Valid{{LibraryKind::Hva, "BODY"}}}));
}

struct GenericCase {
    const char* what;
    GenericModelSource source;
    bool ozzar;
    std::set<std::string> files;  // present and valid
    std::vector<std::string> expect;  // resolved slot names in references() order
};

TEST(VoxelModelPlan, LoadGenericResolvesAsTheFilesSay) {
    const std::set<std::string> tank{"MTNK.VXL", "MTNK.HVA", "MTNKTUR.VXL", "MTNKTUR.HVA", "MTNKBARL.VXL", "MTNKBARL.HVA"};
    std::set<std::string> no_body = tank;
    no_body.erase("MTNK.VXL");
    const std::set<std::string> apc{"APC.VXL", "APC.HVA", "APCW.VXL", "APCW.HVA"};
    const std::set<std::string> two_guns{"MT.VXL", "MT.HVA", "MTTUR.VXL", "MTTUR.HVA", "MTTUR1.VXL", "MTTUR1.HVA",
                                         "MTBARL1.VXL", "MTBARL1.HVA"};
    std::set<std::string> one_gun_missing = two_guns;
    one_gun_missing.erase("MTTUR1.VXL");
    const std::vector<GenericCase> cases{
        {"single turret", {"mtnk", 0, true, false, true, false, false}, false, tank,
         {"MTNK.VXL", "MTNK.HVA", "MTNKTUR.VXL", "MTNKTUR.HVA", "MTNKBARL.VXL", "MTNKBARL.HVA"}},
        {"no body, no model", {"mtnk", 0, true, false, true, false, false}, false, no_body,
         {"-", "-", "-", "-", "MTNKBARL.VXL", "MTNKBARL.HVA"}},
        {"APC alternate", {"APC", 0, true, true, false, false, false}, false, apc,
         {"APC.VXL", "APC.HVA", "APCW.VXL", "APCW.HVA", "-", "-"}},
        {"two guns, barrel 0 missing", {"MT", 2, true, false, true, false, false}, false, two_guns,
         {"MT.VXL", "MT.HVA", "-", "-", "-", "-", "MTTUR.VXL", "MTTUR.HVA", "-", "-", "MTTUR1.VXL", "MTTUR1.HVA",
          "MTBARL1.VXL", "MTBARL1.HVA"}},
        {"a missing turret spoils the model", {"MT", 2, true, false, true, false, false}, false, one_gun_missing,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"ozzar no-spawn alternate required", {"V", 0, true, false, false, false, true}, true, {"V.VXL", "V.HVA"},
         {"-", "-", "-", "-", "-", "-"}},
        {"classic no-spawn alternate optional", {"V", 0, true, false, false, false, true}, false, {"V.VXL", "V.HVA"},
         {"V.VXL", "V.HVA", "-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        P p;
        ModelSlots slots;
        p.load_generic(slots, c.source, c.ozzar);
        const ResolvedPlan r = resolve(p, c.files, c.files);
        std::vector<std::string> got;
        for (PlanId id : slots.references()) got.push_back(resolved_name(r, id));
        EXPECT_EQ(got, c.expect);
        EXPECT_TRUE(p.validate());
        EXPECT_TRUE(p.valid_slots(slots));
    }
}

TEST(VoxelModelPlan, LoadGenericGunCountAndLayering) {
    P p;
    ModelSlots slots;
    p.load_generic(slots, {"mt", 20, true, false, true, false, false}, false);
    ASSERT_EQ(slots.indexed.size(), 18u);
    std::set<std::string> images;
    for (const auto& a : p.allocations) images.insert(a.request.image);
    EXPECT_TRUE(images.contains("MTTUR17"));
    EXPECT_TRUE(images.contains("MTBARL17"));
    EXPECT_FALSE(images.contains("MTTUR18"));
    EXPECT_FALSE(images.contains("MTTUR0"));

    // A later layer whose image has no turret keeps the earlier turret.
    P q;
    ModelSlots s2;
    q.load_generic(s2, {"one", 0, true, false, true, false, false}, false);
    q.load_generic(s2, {"two", 0, true, false, true, false, false}, false);
    const std::set<std::string> files{"ONE.VXL", "ONE.HVA", "ONETUR.VXL", "ONETUR.HVA", "TWO.VXL", "TWO.HVA"};
    const ResolvedPlan r = resolve(q, files, files);
    EXPECT_EQ(resolved_name(r, s2.main.vxl), "TWO.VXL");
    EXPECT_EQ(resolved_name(r, s2.auxiliary.vxl), "ONETUR.VXL");

    // Compacting keeps the resolution and drops what no slot reaches.
    ModelSlots* list[] = {&s2};
    const std::size_t before = q.allocations.size();
    q.compact(list);
    EXPECT_LT(q.allocations.size(), before);
    EXPECT_TRUE(q.validate());
    const ResolvedPlan r2 = resolve(q, files, files);
    EXPECT_EQ(resolved_name(r2, s2.main.vxl), "TWO.VXL");
    EXPECT_EQ(resolved_name(r2, s2.auxiliary.vxl), "ONETUR.VXL");
    EXPECT_EQ(resolved_name(r2, s2.barrel.vxl), "-");
}

TEST(VoxelModelPlan, CompactDropsRetiredAndSharesConditions) {
    P p;
    ModelSlots s;
    s.main.vxl = p.allocate(LibraryKind::Vxl, "gone");
    p.retire(s.main.vxl, P::kTrue);
    const PlanId a = present(p, "A");
    const PlanId x = p.allocate(LibraryKind::Hva, "x");
    const PlanId y = p.allocate(LibraryKind::Hva, "y");
    s.main.hva = p.select(a, x, y);
    s.barrel.hva = p.select(a, y, x);
    ModelSlots* list[] = {&s};
    p.compact(list);
    EXPECT_EQ(s.main.vxl, P::kNull);
    EXPECT_EQ(p.allocations.size(), 2u);
    EXPECT_EQ(p.conditions.size(), 3u);  // False, True, and one shared Present(A)
    EXPECT_EQ(std::get<rv::Select>(p.references[s.main.hva]).condition,
              std::get<rv::Select>(p.references[s.barrel.hva]).condition);
}

TEST(VoxelModelPlan, ValidateAndValidSlots) {
    P p;
    ModelSlots slots;
    p.load_generic(slots, {"mtnk", 0, true, false, true, false, false}, false);
    EXPECT_TRUE(p.validate());

    P long_name;
    long_name.allocate(LibraryKind::Vxl, std::string(512, 'A'));
    long_name.allocate(LibraryKind::Vxl, "");
    EXPECT_TRUE(long_name.validate());
    long_name.allocate(LibraryKind::Vxl, std::string(513, 'A'));
    EXPECT_FALSE(long_name.validate());

    P bad = p;
    bad.conditions.emplace_back(std::in_place_type<cv::Not>, static_cast<PlanId>(bad.conditions.size()));
    EXPECT_FALSE(bad.validate());
    bad = p;
    bad.references.emplace_back(std::in_place_type<rv::Allocation>, 999u);
    EXPECT_FALSE(bad.validate());
    bad = p;
    bad.allocations[0].retired = 9999;
    EXPECT_FALSE(bad.validate());
    bad = p;
    bad.conditions[0].emplace<cv::True>();
    EXPECT_FALSE(bad.validate());

    ModelSlots guns;
    guns.indexed.resize(18);
    EXPECT_TRUE(p.valid_slots(guns));
    guns.indexed.resize(19);
    EXPECT_FALSE(p.valid_slots(guns));
    ModelSlots crossed = slots;
    std::swap(crossed.main.vxl, crossed.main.hva);
    EXPECT_FALSE(p.valid_slots(crossed));
    ModelSlots out_of_range;
    out_of_range.barrel.hva = 1u << 30;
    EXPECT_FALSE(p.valid_slots(out_of_range));
}

// A restored plan is checked in linear time without recursion, so a saved
// game cannot make the check blow up: a chain of shared Selects (2^n paths)
// and a formula nested a million deep.
TEST(VoxelModelPlan, HostileRestoredPlansAreRefusedQuickly) {
    // valid_slots judges each node once, so 2^200 paths cost 200 steps...
    P shared;
    const PlanId x = shared.allocate(LibraryKind::Vxl, "X");
    PlanId r = x;
    for (int i = 0; i < 200; ++i) {
        shared.references.emplace_back(std::in_place_type<rv::Select>, rv::Select{0, r, r});
        r = static_cast<PlanId>(shared.references.size() - 1);
    }
    ModelSlots s;
    s.main.vxl = r;
    EXPECT_TRUE(shared.valid_slots(s));
    s.main.hva = r;
    EXPECT_FALSE(shared.valid_slots(s));
    // ...and validate refuses the plan, since retiring or simplifying such a
    // reference again would walk every path.
    EXPECT_FALSE(shared.validate());
    P sixteen;
    r = sixteen.allocate(LibraryKind::Vxl, "X");
    for (int i = 0; i < 16; ++i) {
        sixteen.references.emplace_back(std::in_place_type<rv::Select>, rv::Select{0, r, r});
        r = static_cast<PlanId>(sixteen.references.size() - 1);
    }
    EXPECT_TRUE(sixteen.validate());
    sixteen.references.emplace_back(std::in_place_type<rv::Select>, rv::Select{0, r, r});
    EXPECT_FALSE(sixteen.validate());

    P deep;
    PlanId c = 1;
    for (int i = 0; i < 1'000'000; ++i) {
        deep.conditions.emplace_back(std::in_place_type<cv::Not>, c);
        c = static_cast<PlanId>(deep.conditions.size() - 1);
    }
    EXPECT_FALSE(deep.validate());
}

TEST(VoxelModelPlan, OutOfRangeIdsAreFatal) {
    P p;
    EXPECT_THROW(p.negate(77), util::FatalError);
    EXPECT_THROW(p.retire(77, P::kTrue), util::FatalError);
    ResolvedPlan r{&p, {false, true}};
    EXPECT_THROW((void)r.library(5), util::FatalError);
    EXPECT_EQ(r.library(P::kNull), std::nullopt);
}

TEST(VoxelModelPlan, SavedShapeAndHashOrder) {
    P p;
    ModelSlots slots;
    p.load_generic(slots, {"mtnk", 0, true, false, true, false, false}, false);
    auto bytes = sc::serialize(p);
    ASSERT_TRUE(bytes);
    auto back = sc::deserialize<P>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    // A restored plan rebuilds its index and interns as before.
    EXPECT_EQ(back->condition(cv::True{}), P::kTrue);
    EXPECT_EQ(back->conditions.size(), p.conditions.size());

    // Condition variant 7 does not exist: the second condition's tag is patched.
    P tiny;
    auto tb = *sc::serialize(tiny);
    // count (8) + tag of False (4) + tag of True (4)
    tb[8 + 4] = 7;
    auto refused = sc::deserialize<P>(tb);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().display().starts_with("invalid value: "));

    // The configuration hash folds count, variant and payload in order.
    tiny.allocate(LibraryKind::Hva, "ab");
    tiny.condition(cv::Or{0, 1});
    util::save::StateHasher expect;
    expect.write_word(std::uint64_t{3});
    expect.write_word(0u);
    expect.write_word(1u);
    expect.write_word(6u);
    expect.write_word(0u);
    expect.write_word(1u);
    expect.write_word(std::uint64_t{2});
    expect.write_word(0u);
    expect.write_word(1u);
    expect.write_word(0u);
    expect.write_word(std::uint64_t{1});
    expect.write_word(1u);
    expect.write(std::string_view("AB"));
    expect.write_word(255u);
    expect.write_word(0u);
    util::save::StateHasher got;
    tiny.hash(got);
    EXPECT_EQ(got.finish(), expect.finish());
}

TEST(BuildingVoxelNames, TurretAndBarrelNames) {
    using voxel_frame_catalog::building_voxel_pair_names;
    using N = voxel_frame_catalog::BuildingVoxelNames;
    EXPECT_EQ(building_voxel_pair_names("abcdeftur", std::nullopt), (N{"ABCDEFTUR", "ABCDEFBARL"}));
    EXPECT_EQ(building_voxel_pair_names("turabc", std::nullopt), (N{std::nullopt, "TURABC"}));
    EXPECT_EQ(building_voxel_pair_names("turabc", "brl"), (N{std::nullopt, "BRL"}));
    EXPECT_EQ(building_voxel_pair_names("ATUR", std::nullopt), (N{std::nullopt, "ATUR"}));
    EXPECT_EQ(building_voxel_pair_names("ABCDTUR", ""), (N{"ABCDTUR", "ABCDBARL"}));

    const auto ini = ini::IniFile::from_str("[B]\nTurretAnim=gtgcantur\nBarrelAnimIsVoxel=yes\n[C]\nTurretAnim=x\n",
                                            ini::IniDialect::Classic);
    auto names = voxel_frame_catalog::building_voxel_read_names(*ini.section("B"));
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (N{"GTGCANTUR", "GTGCANBARL"}));
    EXPECT_EQ(voxel_frame_catalog::building_voxel_read_names(*ini.section("C")), std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::art

#include "rules/extensions/ozzar_warhead.h"

#include "rules/ini/ozzar_readers.h"

namespace zarnik::rules::extensions {

void IonCannonRules::read_pass(ini::SectionReader in, const TypeRef& blast_ref, const TypeRef& beam_ref,
                               const TypeRef& warhead_ref) {
    ini::GateScope gate(in.recorder(), ini::ReadGate::Ozzar);
    enabled = ini::read_ozzar_bool(in, "IonCannon", enabled);
    rock = ini::read_ozzar_bool(in, "IonCannon.Rock", rock);
    ripple_radius = ini::read_ozzar_nullable_int(in, "Ripple.Radius", ripple_radius);
    ripple_radius = ini::read_ozzar_nullable_int(in, "IonCannon.Ripple", ripple_radius);
    apply_reference(blast, blast_ref);
    apply_reference(beam, beam_ref);
    apply_reference(warhead, warhead_ref);
    damage = ini::read_ozzar_nullable_int(in, "IonCannon.Damage", damage);
}

void AttachEffectRules::read_pass(ini::SectionReader in, const TypeRef& animation_ref) {
    ini::GateScope gate(in.recorder(), ini::ReadGate::Ozzar);
    duration = ini::read_ozzar_int(in, "AttachEffect.Duration", duration);
    cumulative = ini::read_ozzar_bool(in, "AttachEffect.Cumulative", cumulative);
    if (animation_ref) animation = *animation_ref;
    anim_reset_on_reapply = ini::read_ozzar_bool(in, "AttachEffect.AnimResetOnReapply", anim_reset_on_reapply);
    temporal_hides_anim = ini::read_ozzar_bool(in, "AttachEffect.TemporalHidesAnim", temporal_hides_anim);
    penetrates_iron_curtain = ini::read_ozzar_bool(in, "AttachEffect.PenetratesIronCurtain", penetrates_iron_curtain);
    force_decloak = ini::read_ozzar_bool(in, "AttachEffect.ForceDecloak", force_decloak);
    discard_on_entry = ini::read_ozzar_bool(in, "AttachEffect.DiscardOnEntry", discard_on_entry);
    firepower = ini::read_ozzar_double_bits(in, "AttachEffect.FirepowerMultiplier", firepower);
    armor = ini::read_ozzar_double_bits(in, "AttachEffect.ArmorMultiplier", armor);
    rof = ini::read_ozzar_double_bits(in, "AttachEffect.ROFMultiplier", rof);
    speed = ini::read_ozzar_double_bits(in, "AttachEffect.SpeedMultiplier", speed);
    cloakable = ini::read_ozzar_bool(in, "AttachEffect.Cloakable", cloakable);
    delay = ini::read_ozzar_int(in, "AttachEffect.Delay", delay);
    initial_delay = ini::read_ozzar_int(in, "AttachEffect.InitialDelay", initial_delay);
}

}  // namespace zarnik::rules::extensions

#include "rules/readers/superweapon_presentation_reader.h"

#include "rules/readers/superweapon_targeting_reader.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;

model::OzzarSuperWeaponTexts default_presentation_texts() {
    model::OzzarSuperWeaponTexts t;
    t.hold = "TXT_HOLD";
    t.ready = "TXT_READY";
    t.charging = "TXT_CHARGING";
    t.active = "TXT_FIRESTORM_ON";
    return t;
}

model::OzzarSuperWeaponPresentation default_presentation() {
    model::OzzarSuperWeaponPresentation p;
    p.visibility = 7;
    p.timer_visibility = 7;
    p.messages.color_scheme = -1;
    p.texts = default_presentation_texts();
    return p;
}

void read_presentation_pass(model::OzzarSuperWeaponPresentation& p, ir::Reader in,
                            std::optional<model::TriText> animation, std::int32_t color_scheme) {
    auto scope = ir::ozzar_scope(in);
    if (auto m = read_house_mask_ozzar(in, "SW.TimerVisibility")) p.timer_visibility = *m;
    if (animation) p.animation = std::move(*animation);
    p.height = ir::read_ozzar_int(in, "SW.AnimationHeight", p.height);
    if (auto m = read_house_mask_ozzar(in, "SW.AnimationVisibility")) p.visibility = *m;
    {
        auto nested = ir::ozzar_scope(in);
        auto& m = p.messages;
        m.firer_color = ir::read_ozzar_bool(in, "Message.FirerColor", m.firer_color);
        m.color_scheme = color_scheme;
        for (auto [key, field] : {std::pair{"Message.Detected", &m.detected}, std::pair{"Message.Ready", &m.ready},
                                  std::pair{"Message.Launch", &m.launch}, std::pair{"Message.Activate", &m.activate},
                                  std::pair{"Message.Abort", &m.abort},
                                  std::pair{"Message.InsufficientFunds", &m.insufficient_funds},
                                  std::pair{"Message.CannotFire", &m.cannot_fire}})
            *field = ir::read_ozzar_csf_label(in, key, *field);
    }
    {
        auto nested = ir::ozzar_scope(in);
        auto& t = p.texts;
        for (auto [key, field] : {std::pair{"Text.Preparing", &t.preparing}, std::pair{"Text.Ready", &t.ready},
                                  std::pair{"Text.Hold", &t.hold}, std::pair{"Text.Charging", &t.charging},
                                  std::pair{"Text.Active", &t.active}})
            *field = ir::read_ozzar_csf_label(in, key, *field);
    }
}

void read_presentation_eva_pass(model::OzzarSuperWeaponEva& eva, ir::Reader in, const EvaReference& eva_ref) {
    auto scope = ir::ozzar_scope(in);
    for (auto [key, field] : {std::pair{"EVA.Ready", &eva.ready}, std::pair{"EVA.Activated", &eva.activated},
                              std::pair{"EVA.Detected", &eva.detected}}) {
        auto value = ir::read_name(in, key, ir::kExtensionBuffer);
        if (!value || !eva_ref) continue;
        *field = eva_ref(*value, field->value_or(""));
    }
}

}  // namespace zarnik::rules::readers

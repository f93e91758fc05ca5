#pragma once
// Binding an object type's voice and sound keys against the sound registry:
// a value names a sound only when the registry holds it (in the registry's
// spelling); the Ozzar keys are read only in the Ozzar dialect.

#include "rules/model/object_type.h"
#include "rules/model/sound_names.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// "CreateSound", "DamageSound", "MindClearedSound"; in the Ozzar dialect also
// the promotion, cloak, vehicle-thief and airstrike sounds.
void bind_scalar_sound_references(model::ObjectType& t, const ini_read::Section* section,
                                  const ini_read::Context& context, const model::SoundRegistryLookup& registry);
// "VoiceHarvest", "VoiceDeploy", "VoiceUndeploy".
void bind_deploy_voice_references(model::ObjectType& t, const ini_read::Section* section,
                                  const ini_read::Context& context, const model::SoundRegistryLookup& registry);
// "VoiceMove" and "VoiceAttack" (lists), "VoiceEnter", "VoiceCapture", the four
// weapon-attack voices; "VoiceRepair" in the Ozzar dialect.
void bind_order_voice_references(model::ObjectType& t, const ini_read::Section* section,
                                 const ini_read::Context& context, const model::SoundRegistryLookup& registry);

}  // namespace zarnik::rules::readers

#pragma once

namespace Platform {

class TypeRegistry;

// Every UI, camera, feedback and render type the content may name.
void RegisterPresentationTypes(TypeRegistry& types);

}  // namespace Platform

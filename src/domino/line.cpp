/*
 * Describes the two points under the names p0 and p1, which is the whole behaviour of the type.
 */
#include "domino/line.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/content/asset_database.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/world.h"

using namespace Platform;

void Line::Describe(Fields<Line>& f) { f.field("p0", &Line::p0).field("p1", &Line::p1); }

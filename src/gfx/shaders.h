#pragma once

#include <string_view>

// GLSL sources, in the common subset of GLSL 330 core and GLSL ES 300 (GlslPrefix supplies
// the version line). Vertex inputs and fragment outputs carry explicit locations so no
// binding calls are needed before linking.
namespace Quillfen::Gfx::Shaders {

// Meshes lit by one sun and a sky/ground ambient, per vertex: the shapes are low-poly and
// flat-faced, so this looks the same as per pixel and costs a software rasteriser far less.
// The alpha written is the material's; the opaque pass masks alpha off, because the blob
// shadows collect in it.
inline constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
// One instance per drawn mesh: its placement and its material.
layout(location = 3) in mat4 a_model;
layout(location = 7) in mat3 a_normalMatrix;
layout(location = 10) in vec4 a_color;
layout(location = 11) in vec4 a_emissionSmoothness;
// A box drawn by its facing sides: the same corner of the opposite face.
layout(location = 12) in vec3 a_opposite;
uniform mat4 u_viewProjection;
uniform vec3 u_toLight;
uniform vec3 u_eye;
uniform bool u_facing;
out vec4 v_color;
void main() {
  vec3 position = a_position, normal = a_normal;
  // Of each pair of opposite faces, the one on the eye's side: the eye in the box's own space
  // is the inverse model matrix, the normal matrix transposed, applied to it.
  if (u_facing && dot((u_eye - a_model[3].xyz) * a_normalMatrix, a_normal) < 0.0) {
    position = a_opposite;
    normal = -a_normal;
  }
  vec4 world = a_model * vec4(position, 1.0);
  vec3 n = normalize(a_normalMatrix * normal);
  float diffuse = max(dot(n, u_toLight), 0.0);
  vec3 ambient = mix(vec3(0.42, 0.40, 0.38), vec3(0.62, 0.66, 0.72), 0.5 + 0.5 * n.y);
  vec3 toEye = normalize(u_eye - world.xyz);
  float smoothness = a_emissionSmoothness.w;
  float gloss = mix(8.0, 64.0, smoothness);
  float specular = pow(max(dot(n, normalize(u_toLight + toEye)), 0.0), gloss) * 0.3 * smoothness;
  vec3 lit = a_color.rgb * (ambient + diffuse * vec3(0.52, 0.5, 0.46)) + specular +
             a_emissionSmoothness.rgb;
  v_color = vec4(lit, a_color.a);
  gl_Position = u_viewProjection * world;
}
)";

inline constexpr std::string_view kLitFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// The shell behind a mesh that shows as its outline: the mesh again, drawn from its back
// faces, each vertex pushed out along its outline direction by a width in target pixels.
// One instance per outlined mesh: its placement, colour and width (in the first of four).
inline constexpr std::string_view kOutlineVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec3 a_outline;
layout(location = 3) in mat4 a_model;
layout(location = 10) in vec4 a_color;
layout(location = 11) in vec4 a_width;
uniform mat4 u_viewProjection;
uniform vec2 u_viewport;
flat out vec4 v_color;
void main() {
  vec4 clip = u_viewProjection * (a_model * vec4(a_position, 1.0));
  vec4 clipDir = u_viewProjection * vec4(mat3(a_model) * a_outline, 0.0);
  // How the direction moves the projected point, then a fixed length on the screen.
  vec2 screenDir = (clipDir.xy * clip.w - clip.xy * clipDir.w) * u_viewport;
  float len = length(screenDir);
  if (len > 1e-6) clip.xy += screenDir / len * (2.0 * a_width.x / u_viewport) * clip.w;
  v_color = a_color;
  gl_Position = clip;
}
)";

inline constexpr std::string_view kOutlineFragment = R"(
flat in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Every flat thing: sprites, UI images, glyphs, particles, blob shadows. Each quad carries
// its shape, its size in its own units (pixels on the screen, metres in the world), its fill
// and its colour, so a whole pass goes out in one draw call.
inline constexpr std::string_view kShapeVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_half;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_params;
uniform mat4 u_viewProjection;
out vec2 v_local;
flat out vec2 v_half;
out vec4 v_color;
flat out vec4 v_params;
void main() {
  v_local = a_local;
  v_half = a_half;
  v_color = a_color;
  v_params = a_params;
  gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

inline constexpr std::string_view kShapeFragment = R"(
in vec2 v_local;
flat in vec2 v_half;
in vec4 v_color;
flat in vec4 v_params;
uniform sampler2D u_font;
uniform sampler2D u_picture;
out vec4 o_color;

const int PLAIN = 0, ROUNDED = 1, COIN = 2, RING = 3, HAND = 4, SLOT_MARKER = 5, AREA_PAD = 6,
          UPGRADE = 7, TRASH = 8, BLOB = 9, GLYPH = 10, PUFF = 11, STAR = 12,
          SYMBOL_CIRCLE = 13, SYMBOL_TRIANGLE = 14, SYMBOL_SQUARE = 15, SYMBOL_STAR = 16,
          DISC = 17, PICTURE = 18;

float roundBox(vec2 p, vec2 halfSize, float radius) {
  radius = min(radius, min(halfSize.x, halfSize.y));
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

float segment(vec2 p, vec2 a, vec2 b, float radius) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - radius;
}

// Tip at the origin, base q.y below it, half as wide as q.x; p.y grows downwards.
float triangle(vec2 p, vec2 q) {
  p.x = abs(p.x);
  vec2 a = p - q * clamp(dot(p, q) / dot(q, q), 0.0, 1.0);
  vec2 b = p - q * vec2(clamp(p.x / q.x, 0.0, 1.0), 1.0);
  float s = -sign(q.y);
  vec2 d = min(vec2(dot(a, a), s * (p.x * q.y - p.y * q.x)), vec2(dot(b, b), s * (p.y - q.y)));
  return -sqrt(d.x) * sign(d.y);
}

float cover(float d, float aa) { return clamp(0.5 - d / aa, 0.0, 1.0); }

float hand(vec2 n) {
  float palm = roundBox(n - vec2(0.08, -0.3), vec2(0.36, 0.34), 0.16);
  float finger = segment(n, vec2(-0.14, -0.1), vec2(-0.14, 0.78), 0.13);
  float thumb = segment(n, vec2(-0.26, -0.42), vec2(-0.56, -0.1), 0.11);
  float cuff = roundBox(n - vec2(0.08, -0.84), vec2(0.3, 0.1), 0.03);
  return min(min(palm, finger), min(thumb, cuff));
}

float upArrow(vec2 n) {
  float head = triangle(vec2(n.x, 0.85 - n.y), vec2(0.62, 0.72));
  float stem = roundBox(n - vec2(0.0, -0.32), vec2(0.2, 0.48), 0.05);
  return min(head, stem);
}

float trash(vec2 n) {
  float lid = roundBox(n - vec2(0.0, 0.56), vec2(0.64, 0.09), 0.04);
  float knob = roundBox(n - vec2(0.0, 0.72), vec2(0.2, 0.09), 0.04);
  vec2 b = n - vec2(0.0, -0.2);
  b.x *= 1.0 + 0.16 * (b.y + 0.6);
  float body = roundBox(b, vec2(0.48, 0.6), 0.08);
  float slots = min(roundBox(b - vec2(-0.2, 0.0), vec2(0.05, 0.4), 0.05),
                    min(roundBox(b, vec2(0.05, 0.4), 0.05),
                        roundBox(b - vec2(0.2, 0.0), vec2(0.05, 0.4), 0.05)));
  return min(min(lid, knob), max(body, -slots));
}

// A five-pointed star, point up, its points on the unit circle: the distance to the nearest
// of its ten edges, negative inside. Folded into one tenth of the turn, the edge runs from a
// point to the inner corner between two points.
float star(vec2 n) {
  const float sector = 6.2831853 / 10.0;
  float a = atan(n.x, n.y);
  a = mod(a + sector, 2.0 * sector) - sector;
  vec2 p = length(n) * vec2(abs(sin(a)), cos(a));
  vec2 tip = vec2(0.0, 1.0), inner = 0.45 * vec2(sin(sector), cos(sector));
  vec2 e = inner - tip, w = p - tip;
  vec2 q = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
  return length(q) * sign(e.x * w.y - e.y * w.x);
}

// The kinds' symbols, each about as heavy as the others, filling most of the unit circle.
float symbol(int shape, vec2 n) {
  if (shape == SYMBOL_CIRCLE) return length(n) - 0.8;
  if (shape == SYMBOL_TRIANGLE) return triangle(vec2(n.x, 0.9 - n.y), vec2(0.95, 1.6));
  if (shape == SYMBOL_SQUARE) return roundBox(n, vec2(0.7), 0.12);
  return star(n * 1.05) / 1.05;
}

void main() {
  int shape = int(v_params.x + 0.5);
  float aa = max(length(fwidth(v_local)) * 0.75, 1e-6);
  vec4 color = v_color;

  if (shape == GLYPH) {
    float d = texture(u_font, v_local).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    float edge = 0.5 - v_params.y;
    o_color = vec4(color.rgb, color.a * smoothstep(edge - w, edge + w, d));
    if (o_color.a <= 0.0) discard;
    return;
  }

  // Fill: how much of the image shows, from its fill origin.
  int method = int(v_params.z + 0.5) / 4;
  int origin = int(v_params.z + 0.5) - method * 4;
  float amount = v_params.w;
  vec2 uv = v_local / (2.0 * v_half) + 0.5;
  if (method == 1 && (origin == 0 ? uv.x > amount : uv.x < 1.0 - amount)) discard;
  if (method == 2 && (origin == 0 ? uv.y > amount : uv.y < 1.0 - amount)) discard;
  if (method == 3) {
    vec2 start = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0)
               : origin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
    vec2 p = uv - 0.5;
    float counterClockwise = atan(start.x * p.y - start.y * p.x, dot(start, p));
    float clockwise = mod(-counterClockwise, 6.2831853) / 6.2831853;
    if (clockwise > amount || amount <= 0.0) discard;
  }

  float scale = min(v_half.x, v_half.y);
  vec2 n = v_local / scale;
  float aaN = aa / scale;
  float alpha = 1.0;
  if (shape == ROUNDED) {
    alpha = cover(roundBox(v_local, v_half, v_params.y), aa);
  } else if (shape == COIN) {
    float r = length(n);
    alpha = cover(r - 1.0, aaN);
    float rim = cover(abs(r - 0.74) - 0.07, aaN);
    float shine = cover(length(n - vec2(-0.3, 0.3)) - 0.2, aaN);
    color.rgb = color.rgb * mix(1.0, 0.72, rim) + shine * 0.25;
  } else if (shape == PICTURE) {
    color *= texture(u_picture, uv);
  } else if (shape == DISC) {
    alpha = cover(length(n) - 1.0, aaN);
  } else if (shape == RING) {
    alpha = cover(abs(length(n) - 0.86) - 0.14, aaN);
  } else if (shape == HAND || shape == UPGRADE || shape == TRASH) {
    float d = shape == HAND ? hand(n) : shape == UPGRADE ? upArrow(n) : trash(n);
    alpha = cover(d, aaN);
    color.rgb *= mix(0.25, 1.0, cover(d + 0.09, aaN));
  } else if (shape >= SYMBOL_CIRCLE && shape <= SYMBOL_STAR) {
    float d = symbol(shape, n);
    alpha = cover(d, aaN);
    color.rgb *= mix(0.2, 1.0, cover(d + 0.14, aaN));
  } else if (shape == SLOT_MARKER || shape == AREA_PAD) {
    bool slot = shape == SLOT_MARKER;
    float d = roundBox(v_local, v_half, (slot ? 0.25 : 0.2) * scale);
    float border = (slot ? 0.24 : 0.09) * scale;
    alpha = cover(d, aa) * mix(1.0, slot ? 0.45 : 0.28, cover(d + border, aa));
  } else if (shape == BLOB) {
    // Written as the light left over, which the shadow pass keeps the least of.
    float soft = max(v_params.y, 1e-4);
    vec2 core = max(v_half - soft, vec2(0.0));
    float t = clamp(length(max(abs(v_local) - core, 0.0)) / soft, 0.0, 1.0);
    o_color = vec4(1.0, 1.0, 1.0, 1.0 - color.a * (1.0 - t) * (1.0 - t));
    return;
  } else if (shape == PUFF) {
    alpha = 1.0 - smoothstep(0.25, 1.0, length(n));
  } else if (shape == STAR) {
    alpha = clamp(1.0 - (abs(n.x * n.y) * 12.0 + length(n) * 0.85), 0.0, 1.0);
  }
  o_color = vec4(color.rgb, color.a * alpha);
  if (o_color.a <= 0.0) discard;
}
)";

// Applies the blob shadows: a quad given in clip space that writes full light, which the blend
// turns into the colour darkened by the light left and alpha filled up.
inline constexpr std::string_view kCoverVertex = R"(
layout(location = 0) in vec3 a_position;
void main() { gl_Position = vec4(a_position.xy, 0.0, 1.0); }
)";

inline constexpr std::string_view kCoverFragment = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

}  // namespace Quillfen::Gfx::Shaders

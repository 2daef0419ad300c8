// Answers the content script's questions about where the game lays out what a level
// describes, with the game's own code, so that the script never does that sum itself.
//
// Reads one JSON request on standard input:
//   {"chains": [{"points": [spline points as a SpriteShape has them], "step": 0.6}, ...],
//    "pictures": [{"width": 800, "height": 800, "pixelsPerUnit": 100, "scale": 1,
//                  "pixels": [[x, y], ...]}, ...],
//    "fields": [{"png": "/path/to/picture.png", "pixelsPerUnit": 100, "scale": 1}, ...]}
// and writes {"chains": [[[x, z], ...], ...], "pictures": [[[x, z], ...], ...],
//             "fields": [{"pixels": [[x, y], ...], "spots": [[x, z], ...]}, ...]}: each chain's
// slot places as offsets from its position, each picture pixel's domino from the tool's object,
// and the pixels the picture tool picks from a picture file, in its order, with their dominoes.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

#include "domino/domino_chain_controller.h"
#include "domino/domino_creator_test.h"
#include "platform/content/json_text.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/texture.h"

using nlohmann::json;
using Platform::Vec2;
using Platform::Vec3;

namespace {

Vec3 ReadVec3(const json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.size() > 2 ? j.at(2).get<float>() : 0};
}

// Shortest text that reads back as the same float.
json Number(float v) {
  char text[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::stof(text) == v) break;
  }
  return json::parse(text);
}

json Chain(const json& request) {
  Platform::SpriteShape spline;
  for (const json& p : request.at("points")) {
    Platform::SplinePoint point;
    point.position = ReadVec3(p.at("position"));
    if (p.contains("leftTangent")) point.leftTangent = ReadVec3(p["leftTangent"]);
    if (p.contains("rightTangent")) point.rightTangent = ReadVec3(p["rightTangent"]);
    spline.points.push_back(point);
  }
  json places = json::array();
  for (const SplinePlace& place : SampleSplinePlaces(spline, request.at("step").get<float>()))
    places.push_back({Number(place.offset.x), Number(place.offset.z)});
  return places;
}

json Picture(const json& request) {
  const int width = request.at("width").get<int>();
  const int height = request.at("height").get<int>();
  const float ppu = request.at("pixelsPerUnit").get<float>();
  const float scale = request.value("scale", 1.0f);
  json spots = json::array();
  for (const json& pixel : request.at("pixels")) {
    const Vec2 p{pixel.at(0).get<float>(), pixel.at(1).get<float>()};
    const Vec3 at = DominoCreatorTest::GroundPosition(p, width, height, ppu, scale);
    spots.push_back({Number(at.x), Number(at.z)});
  }
  return spots;
}

json Field(const json& request) {
  const std::string png = request.at("png").get<std::string>();
  const float ppu = request.at("pixelsPerUnit").get<float>();
  const float scale = request.value("scale", 1.0f);
  std::string error;
  const auto texture = Platform::Texture::LoadPng(png, &error, DominoCreatorTest::kLargestSide);
  if (!texture) throw std::runtime_error(error);
  std::vector<Vec2> points;
  DominoCreatorTest::AddSpacedPixels(*texture, &points);
  json pixels = json::array(), spots = json::array();
  for (const Vec2 p : points) {
    pixels.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
    const Vec3 at =
        DominoCreatorTest::GroundPosition(p, texture->width(), texture->height(), ppu, scale);
    spots.push_back({Number(at.x), Number(at.z)});
  }
  return {{"pixels", pixels}, {"spots", spots}};
}

}  // namespace

int main() {
  const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  Platform::JsonTextError error;
  const std::optional<json> request = Platform::ParseJsonText(text, &error);
  if (!request || !request->is_object()) {
    std::fprintf(stderr, "level_layout: the request is not JSON (line %d, column %d: %s)\n",
                 static_cast<int>(error.line), static_cast<int>(error.column),
                 error.reason.c_str());
    return 1;
  }
  try {
    json answer = {{"chains", json::array()}, {"pictures", json::array()}, {"fields", json::array()}};
    for (const json& chain : request->value("chains", json::array()))
      answer["chains"].push_back(Chain(chain));
    for (const json& picture : request->value("pictures", json::array()))
      answer["pictures"].push_back(Picture(picture));
    for (const json& field : request->value("fields", json::array()))
      answer["fields"].push_back(Field(field));
    std::printf("%s\n", answer.dump().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "level_layout: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Layer: assets; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights (see the README). The drawing-layer numbers of the scene's fixed groups. A layer
// number is draw order: lower numbers are drawn first. The object reader's group table names these
// groups; the engine files placed scenery into them.
#pragma once

const int layer_terrain = 5;
const int layer_beaches = 25;
// Everything of the airports, from their shoulders to their markings.
const int layer_airports_first = 60;
const int layer_airports_last = 1930;
// Line paint: paint layer k of a definition draws in layer layer_markings + k.
const int layer_markings = 1920;
const int layer_roads = 1940;
// Facades, forests and placed objects; an object may name another group.
const int layer_objects = 1950;
// Objects that carry airport lights.
const int layer_light_objects = 1955;
// Cars, one layer per car model.
const int layer_cars = 1960;

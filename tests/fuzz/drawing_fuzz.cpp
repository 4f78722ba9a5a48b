// Fuzz entry point: any bytes as a DXF drawing, ASCII or binary. A drawing
// that reads must hold only references that lead somewhere.
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "drawing/dxf_reader.h"

namespace {

using namespace navora;

// Traps, and so crashes the fuzzer, on any reference in list that leads nowhere: each entity's
// index must lie inside the store vector for its kind, and its layer, linetype, block, style and
// hatch spline numbers must lie inside the drawing's tables.
void check_list(const Drawing& drawing, const EntityList& list) {
    const EntityStore& store = drawing.store;
    for (EntityRef ref : list) {
        // sizes is indexed by the kind's numeric value, so its order must follow the kinds'
        // enumerator order; a store that appears two or three times serves several kinds.
        std::size_t sizes[] = {store.lines.size(),   store.points.size(),    store.circles.size(),
                               store.arcs.size(),    store.ellipses.size(),  store.polylines.size(),
                               store.splines.size(), store.quads.size(),     store.quads.size(),
                               store.quads.size(),   store.hatches.size(),   store.texts.size(),
                               store.texts.size(),   store.mtexts.size(),    store.inserts.size(),
                               store.dimensions.size(), store.leaders.size(), store.rays.size(),
                               store.rays.size()};
        if (ref.index >= sizes[static_cast<int>(ref.kind)]) __builtin_trap();
        visit_entity(store, ref, [&](const auto& entity) {
            if (entity.properties.layer >= drawing.layers.size()) __builtin_trap();
            if (entity.properties.linetype >= static_cast<std::int64_t>(drawing.linetypes.size())) __builtin_trap();
            using Type = std::decay_t<decltype(entity)>;
            if constexpr (std::is_same_v<Type, Insert>) {
                if (entity.block >= drawing.blocks.size()) __builtin_trap();
            }
            if constexpr (std::is_same_v<Type, Text> || std::is_same_v<Type, MText>) {
                if (entity.style >= drawing.styles.size()) __builtin_trap();
            }
            if constexpr (std::is_same_v<Type, Hatch>) {
                for (const HatchPath& path : entity.paths) {
                    for (const HatchEdge& edge : path.edges) {
                        // Only Spline edges carry a number into their path's own splines list, so
                        // only those are checked.
                        if (edge.kind == HatchEdgeKind::Spline && edge.spline >= path.splines.size()) __builtin_trap();
                    }
                }
            }
        });
    }
}

}  // namespace

// A drawing that fails to read is acceptable; one that reads must pass check_list for its
// top-level entities and for every block's entities.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Result<Drawing> drawing = read_drawing(std::span<const std::uint8_t>(data, size), "FUZZ.DXF");
    if (drawing) {
        check_list(*drawing, drawing->entities);
        for (const Block& block : drawing->blocks) check_list(*drawing, block.entities);
        // A drawing that reads must also have at least one layer and one style.
        if (drawing->layers.empty() || drawing->styles.empty()) __builtin_trap();
    }
    return 0;
}

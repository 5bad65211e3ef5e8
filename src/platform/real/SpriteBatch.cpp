// SpriteBatch: the runs of a frame's items and the GL state of each.
#include "SpriteBatch.h"

#include "../Graphics.h"

#include <algorithm>
#include <cmath>

namespace vsm {

void SpriteBatch::Begin() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Drawing never writes the picture's alpha: the screen stays opaque.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    applied_valid_ = false;
}

FramebufferRect SpriteBatch::OnFramebuffer(const ScreenBox& box) const {
    const ScreenPlacement& p = placement_;
    auto at = [&](int v) { return static_cast<int>(std::lround(static_cast<float>(v) * p.scale)); };
    const int left = at(box.x0), right = at(std::max(box.x1, box.x0));
    const int bottom = at(SCREEN_HEIGHT - std::max(box.y1, box.y0)), top = at(SCREEN_HEIGHT - box.y0);
    return {p.x + left, p.y + bottom, right - left, top - bottom};
}

void SpriteBatch::Draw(const FrameList& frame, size_t from, size_t to, const ScreenBox* within) {
    const std::vector<FrameItem>& items = frame.Items();
    to = std::min(to, items.size());
    if (from >= to) return;
    const std::vector<Vertex>& vertices = frame.Vertices();
    if (!vertices.empty()) {
        const GLsizei stride = sizeof(Vertex);
        glVertexPointer(2, GL_FLOAT, stride, &vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].u);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, &vertices[0].rgba);
    }
    // The run being gathered: consecutive vertices under one state and one scissor.
    BatchState runState;
    ScreenBox runScissor;
    uint32_t runFirst = 0, runCount = 0;
    auto flush = [&] {
        if (runCount == 0) return;
        SetGlState(runState, runScissor);
        glDrawArrays(runState.primitive, static_cast<GLint>(runFirst), static_cast<GLsizei>(runCount));
        draws_++;
        runCount = 0;
    };
    for (size_t i = from; i < to; i++) {
        const FrameItem& item = items[i];
        if (item.box.Empty() || (within && !item.box.Meets(*within))) continue;
        const ScreenBox scissor = ClipBox(item.state).Within(within ? *within : ScreenBox::Screen());
        switch (item.kind) {
        case FrameItem::Vertices: {
            if (item.count == 0) break;
            BatchState state = item.state;
            if (item.opaque) state.blend = SOLIDBLEND;
            if (runCount > 0 && state == runState && scissor == runScissor &&
                item.first == runFirst + runCount) {
                runCount += item.count;
                break;
            }
            flush();
            runState = state;
            runScissor = scissor;
            runFirst = item.first;
            runCount = item.count;
            break;
        }
        case FrameItem::Clear: {
            flush();
            SetGlState({0, item.state.blend, 0, 0, 0, 0, GL_TRIANGLES}, scissor);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(static_cast<float>((item.clearRgb >> 16) & 255) / 255.0f,
                         static_cast<float>((item.clearRgb >> 8) & 255) / 255.0f,
                         static_cast<float>(item.clearRgb & 255) / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
            break;
        }
        case FrameItem::Pixels: {
            flush();
            // The pixels go as they are: no tint, no transform; the blend mode still decides how.
            SetGlState({0, item.state.blend, 0, 0, 0, 0, GL_TRIANGLES}, scissor);
            const ScreenPlacement& p = placement_;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glWindowPos2i(
                p.x + static_cast<int>(std::lround(static_cast<float>(item.x) * p.scale)),
                p.y + static_cast<int>(std::lround(static_cast<float>(SCREEN_HEIGHT - item.y) * p.scale)));
            glPixelZoom(p.scale, -p.scale);
            glDrawPixels(item.block->width, item.block->height, GL_BGRA, GL_UNSIGNED_BYTE,
                         item.block->argb.data());
            glPixelZoom(1.0f, 1.0f);
            draws_++;
            break;
        }
        }
    }
    flush();
}

void SpriteBatch::SetGlState(const BatchState& s, const ScreenBox& scissor) {
    const bool all = !applied_valid_;
    if (all || !(scissor == appliedScissor_)) {
        const FramebufferRect r = OnFramebuffer(scissor);
        glScissor(r.x, r.y, std::max(r.w, 0), std::max(r.h, 0));
        appliedScissor_ = scissor;
    }
    if (all || s.blend != applied_.blend) {
        switch (s.blend) {
        case MASKBLEND:
            glDisable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GEQUAL, 0.5f);
            break;
        case ALPHABLEND:
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case LIGHTBLEND:
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case SHADEBLEND:
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        default: // SOLIDBLEND, and any unknown mode
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
            break;
        }
    }
    if (all || s.texture != applied_.texture || uploadBindings_ != UploadBindings()) {
        uploadBindings_ = UploadBindings();
        if (s.texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, s.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    }
    applied_ = s;
    applied_valid_ = true;
}

} // namespace vsm

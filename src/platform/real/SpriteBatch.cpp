// SpriteBatch: the runs of a frame's items and the GL state of each.
#include "SpriteBatch.h"

#include "../Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace vsm {

namespace {

// The one-pass cross-fade: the picture on top blended at its alpha over the opaque picture under
// it, with the blending's own arithmetic on 8-bit colours (that of Mesa's llvmpipe, checked
// against the two passes where it is made): x scaled by y / 255 as (t + t / 256 + 128) / 256,
// t = x y, each part rounded down. Every value stays an integer below 2^24, exact in floats.
constexpr const char* FADE_VERTEX = R"(#version 110
void main() {
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord1;
}
)";
// Alpha runs from 0 to 255 here, as do the colours once they are scaled up and rounded. With 200
// on top, 100 under and alpha 128, the parts are scaled(200, 128) = 100 and scaled(100, 127) = 50,
// together 150. At alpha 255 the top colour comes out unchanged and the lower part is 0. The
// vertex colour's red, green and blue are not read, so a tint has no effect in this pass.
constexpr const char* FADE_FRAGMENT = R"(#version 110
uniform sampler2D under, over;
uniform float alpha;
vec3 scaled(vec3 x, float y) {
    vec3 t = x * y;
    return floor((t + floor(t / 256.0) + 128.0) / 256.0);
}
void main() {
    vec3 d = floor(texture2D(under, gl_TexCoord[0].st).rgb * 255.0 + 0.5);
    vec3 s = floor(texture2D(over, gl_TexCoord[1].st).rgb * 255.0 + 0.5);
    gl_FragColor = vec4(min(scaled(s, alpha) + scaled(d, 255.0 - alpha), 255.0) / 255.0, 1.0);
}
)";

// Gives 0 on failure with the shader object already deleted, so the caller has nothing to release
// in that case.
GLuint CompiledShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    if (shader == 0) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Resets both members first, so a failure on any path leaves cross-fades in two passes. Success
// only stores the program: UseOnePassFades must be called afterwards to turn it on, since calling
// this turns it off.
bool SpriteBatch::MakeOnePassFade() {
    fadeProgram_ = 0;
    onePassFades_ = false;
    // Shaders are core from OpenGL 2.0 on.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // atoi stops at the first character that is not a digit, so "2.1 ..." reads as 2. The string
    // is null when no context is current.
    if (!version || std::atoi(version) < 2) return false;
    const GLuint vertex = CompiledShader(GL_VERTEX_SHADER, FADE_VERTEX);
    const GLuint fragment = CompiledShader(GL_FRAGMENT_SHADER, FADE_FRAGMENT);
    GLuint program = vertex && fragment ? glCreateProgram() : 0;
    if (program != 0) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // The program keeps them; they go with it.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    // Empties the error flags that a failed compile or link may have raised, so later checks do
    // not see them. The bound of 8 keeps the loop finite if the context goes on reporting errors.
    for (int errors = 0; errors < 8 && glGetError() != GL_NO_ERROR; errors++) {
    }
    if (program == 0) return false;
    // glUniform1i writes to the program in use, hence the switch here and back. The units are
    // fixed once: 0 for the picture under and 1 for the one on top, as DrawFade binds them.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "under"), 0);
    glUniform1i(glGetUniformLocation(program, "over"), 1);
    fadeAlpha_ = glGetUniformLocation(program, "alpha");
    glUseProgram(0);
    fadeProgram_ = program;
    return true;
}

// These are client-side arrays: GL reads the memory at each glDrawArrays, so the vertices must
// stay where they are until the last draw from them.
void SpriteBatch::PointAt(const Vertex* vertices) {
    const GLsizei stride = sizeof(Vertex);
    glVertexPointer(2, GL_FLOAT, stride, &vertices->x);
    glTexCoordPointer(2, GL_FLOAT, stride, &vertices->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &vertices->rgba);
}

// The end moves only when an item that shows joins the stretch, so hidden items after the last one
// are left to the caller. Comparing each texture with the first one is enough to tell whether
// there is more than one.
size_t SpriteBatch::LightEnd(const std::vector<FrameItem>& items, size_t i, size_t to,
                             const ScreenBox* within, bool* mixed) {
    const FrameItem& first = items[i];
    size_t end = i + 1;
    *mixed = false;
    for (size_t j = i + 1; j < to; j++) {
        const FrameItem& item = items[j];
        // An item that shows nothing here does not count, whatever it is.
        if (item.box.Empty() || (within && !item.box.Meets(*within))) continue;
        // RunState is asked rather than the item's own blend, because an opaque item is drawn
        // solid; it covers what is below it and so must end the stretch.
        if (item.kind != FrameItem::Vertices || RunState(item).blend != LIGHTBLEND ||
            item.state.primitive != first.state.primitive || !(ClipBox(item.state) == ClipBox(first.state)))
            break;
        end = j + 1;
        *mixed = *mixed || item.state.texture != first.state.texture;
    }
    return end;
}

// Textures coming as A, B, A, C, B take three draws (A, B, C) instead of five. The caller must
// have drawn its pending run before, and the range must be one that LightEnd accepted, since the
// items' order is not kept.
void SpriteBatch::DrawLight(const FrameList& frame, size_t from, size_t to, const ScreenBox* within,
                            const ScreenBox& scissor) {
    const std::vector<FrameItem>& items = frame.Items();
    const std::vector<Vertex>& vertices = frame.Vertices();
    // The shown items' vertices gathered a texture at a time, in the order the textures come.
    light_.clear();
    lightRuns_.clear();
    for (size_t i = from; i < to; i++) {
        const FrameItem& item = items[i];
        if (item.box.Empty() || (within && !item.box.Meets(*within))) continue;
        const GLuint texture = item.state.texture;
        if (std::none_of(lightRuns_.begin(), lightRuns_.end(),
                         [&](const LightRun& r) { return r.texture == texture; }))
            lightRuns_.push_back({texture, 0, 0});
    }
    // One walk over the items per texture puts that texture's vertices side by side in light_. The
    // tests for hidden items must match those of the loop above.
    for (LightRun& run : lightRuns_) {
        run.first = static_cast<uint32_t>(light_.size());
        for (size_t i = from; i < to; i++) {
            const FrameItem& item = items[i];
            if (item.state.texture != run.texture || item.box.Empty() || (within && !item.box.Meets(*within)))
                continue;
            light_.insert(light_.end(), vertices.begin() + item.first,
                          vertices.begin() + item.first + item.count);
        }
        run.count = static_cast<uint32_t>(light_.size()) - run.first;
    }
    // The arrays are pointed at light_ only now, when it has stopped growing, as an insertion can
    // move its storage.
    PointAt(light_.data());
    // The first item's state serves every run: blend, clip and primitive are the same across the
    // stretch, and only the texture changes.
    BatchState state = RunState(items[from]);
    for (const LightRun& run : lightRuns_) {
        state.texture = run.texture;
        SetGlState(state, scissor);
        glDrawArrays(state.primitive, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        draws_++;
    }
    // Draw goes on with indices into the frame's own vertices, so the arrays must point there
    // again.
    PointAt(vertices.data());
}

BatchState SpriteBatch::RunState(const FrameItem& item) {
    BatchState state = item.state;
    if (item.opaque) state.blend = SOLIDBLEND;
    return state;
}

// Needed before the first Draw in a context, and again if other code has changed the client arrays
// or the colour mask. Dropping the applied state makes the next SetGlState set everything.
void SpriteBatch::Begin() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Drawing never writes the picture's alpha: the screen stays opaque.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    applied_valid_ = false;
}

// The edges are rounded, not the size, so boxes that touch on the screen touch on the framebuffer
// too. At scale 1.25 a box from x 1 to 3 covers 1 to 4, and its neighbour from 3 starts at 4. Rows
// are flipped: at scale 1, rows 0 to 100 of the screen lie at 500 to 600 above the placement's y.
// An inverted box comes out with no size.
FramebufferRect SpriteBatch::OnFramebuffer(const ScreenBox& box) const {
    const ScreenPlacement& p = placement_;
    auto at = [&](int v) { return static_cast<int>(std::lround(static_cast<float>(v) * p.scale)); };
    const int left = at(box.x0), right = at(std::max(box.x1, box.x0));
    const int bottom = at(SCREEN_HEIGHT - std::max(box.y1, box.y0)), top = at(SCREEN_HEIGHT - box.y0);
    return {p.x + left, p.y + bottom, right - left, top - bottom};
}

// Gathers items into a run while state, scissor and vertices continue, and draws the run when one
// of them breaks. Whatever draws by itself (a fade, mixed light, a clear, pixels) must flush
// first, or it would land beneath items that come before it.
void SpriteBatch::Draw(const FrameList& frame, size_t from, size_t to, const ScreenBox* within) {
    const std::vector<FrameItem>& items = frame.Items();
    to = std::min(to, items.size());
    if (from >= to) return;
    const std::vector<Vertex>& vertices = frame.Vertices();
    if (!vertices.empty()) PointAt(vertices.data());
    // The run being gathered: consecutive vertices under one state and one scissor.
    BatchState runState;
    ScreenBox runScissor;
    uint32_t runFirst = 0, runCount = 0;
    size_t lightLookedAt = from; // items before it belong to a stretch of light looked at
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
        // The scissor is the item's clip cut to `within` or to the screen. It is compared along
        // with the state, so a change of clip starts a new run.
        const ScreenBox scissor = ClipBox(item.state).Within(within ? *within : ScreenBox::Screen());
        switch (item.kind) {
        case FrameItem::Vertices: {
            if (item.count == 0) break;
            // Both items must lie in the range being drawn; if the range ends between them, the
            // first is drawn as an ordinary item. The extra i++ below skips the picture on top,
            // which DrawFade has already drawn.
            if (onePassFades_ && i + 1 < to && items[i + 1].fadesOverPrevious && placement_.scale == 1.0f) {
                flush();
                DrawFade(frame, item, items[i + 1], scissor);
                i++;
                break;
            }
            const BatchState state = RunState(item);
            // Each stretch of light is looked at once, from its first item.
            if (state.blend == LIGHTBLEND && i >= lightLookedAt) {
                bool mixed = false;
                lightLookedAt = LightEnd(items, i, to, within, &mixed);
                if (mixed) {
                    flush();
                    DrawLight(frame, i, lightLookedAt, within, scissor);
                    // The loop's own i++ then lands on the first item after the stretch.
                    i = lightLookedAt - 1;
                    break;
                }
            }
            // The vertices must also follow on directly. A run of 12 from vertex 0 takes an item
            // that starts at 12; if a hidden item of 6 lies between, the next starts at 18 and
            // needs a new draw.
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
            // The clear is the one place that writes alpha, setting it to 1; the mask is closed
            // again below so that later drawing leaves it so. glClear obeys the scissor, so only
            // the clipped part is filled.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The colour is packed with red on top: 0xFF8000 gives 1.0, 128 / 255 and 0.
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
            // glWindowPos2i takes framebuffer pixels and skips the matrices. The position is the
            // block's top-left corner, and the negative vertical zoom below draws the rows
            // downwards from it.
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
    // The last run has no item after it to push it out.
    flush();
}

// Expects the pending run to be flushed and each item to be a quad of six vertices.
void SpriteBatch::DrawFade(const FrameList& frame, const FrameItem& under, const FrameItem& over,
                           const ScreenBox& scissor) {
    // The scissor and the texture of the picture under are set as for any item; blending is off,
    // as the pass writes the blended colour itself.
    SetGlState({under.state.texture, SOLIDBLEND, 0, 0, 0, 0, GL_TRIANGLES}, scissor);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, over.state.texture);
    glActiveTexture(GL_TEXTURE0);
    // The quad is drawn from the vertices of the picture under; those of the picture on top, at
    // the same places, give the second texture's coordinates.
    const GLsizei stride = sizeof(Vertex);
    const auto* base = reinterpret_cast<const char*>(&frame.Vertices()[0].u);
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The second array is shifted by the distance between the two quads, as one index serves both.
    // With the picture under at vertex 12 and the one on top at 18, index 12 reads the second
    // coordinates of vertex 18.
    glTexCoordPointer(2, GL_FLOAT, stride, base + static_cast<ptrdiff_t>(over.first - under.first) * stride);
    glUseProgram(fadeProgram_);
    // The top byte is the alpha as PackColour lays it out. The first vertex speaks for the whole
    // quad.
    glUniform1f(fadeAlpha_, static_cast<float>(frame.Vertices()[over.first].rgba >> 24));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(under.first), 6);
    // Everything set for this pass is undone, ending on unit 0, so that applied_ still describes
    // the GL state and ordinary items draw without the program or a second texture.
    glUseProgram(0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    draws_++;
    fadesDrawn_++;
}

// Sends only what differs from the last call, or everything while applied_valid_ is false. The
// primitive is not set here; it goes to glDrawArrays.
void SpriteBatch::SetGlState(const BatchState& s, const ScreenBox& scissor) {
    const bool all = !applied_valid_;
    if (all || !(scissor == appliedScissor_)) {
        const FramebufferRect r = OnFramebuffer(scissor);
        // A negative width or height is an error to glScissor and would leave the old rectangle in
        // force.
        glScissor(r.x, r.y, std::max(r.w, 0), std::max(r.h, 0));
        appliedScissor_ = scissor;
    }
    // Each case sets both the alpha test and blending, since any mode may follow any other.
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
            // Adds the colour, weighted by its alpha, to what is on the screen.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case SHADEBLEND:
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            // Multiplies the screen by the colour: 200 under a colour of 128 becomes about 100.
            // White leaves it unchanged.
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        default: // SOLIDBLEND, and any unknown mode
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
            break;
        }
    }
    // An upload binds its own texture behind the batch's back. A changed count means the binding
    // can no longer be relied on, even when the wanted texture is the same as before.
    if (all || s.texture != applied_.texture || uploadBindings_ != UploadBindings()) {
        uploadBindings_ = UploadBindings();
        if (s.texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, s.texture);
        } else {
            // Texture 0 means plain vertex colour.
            glDisable(GL_TEXTURE_2D);
        }
    }
    applied_ = s;
    applied_valid_ = true;
}

} // namespace vsm

/*
 * Compiles GLSL programs that draw a batch's instances from buffer textures, and feeds them by
 * texture unit and uniform. An Instance_Program is built on the first query under a context and
 * lives as that context's child; current_program hands it to the queries and the draw calls, or
 * null where the GL refused it. Callers are expected to ask instance_program, square_program and
 * lighting_followed first, since the draw calls return without drawing when their program is
 * missing. texel_buffer fills the textures, corner_lights works out on the CPU the light texels
 * that one variant of the square program reads, and draw_programmed or draw_squares then binds
 * them and draws from the caller's index buffer.
 */
#include "gui-kit/gl_batch_program.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace lkrn_gui_kit::gl_batch_detail {

namespace {

// Lit as one directional light with the viewer at infinity, the material's ambient and
// diffuse colours the instance's (as the batch's colour material makes them): emission,
// then the scene's and the light's ambient, the diffuse part and, facing the light, the
// specular part with the half vector.
constexpr const char *Lighting_Source = R"(#version 150 compatibility
vec4 lit_colour(vec3 normal, vec4 colour) {
    vec3 n = normalize(gl_NormalMatrix * normal);
    float nl = dot(n, normalize(gl_LightSource[0].position.xyz));
    vec4 c = gl_FrontMaterial.emission + gl_LightModel.ambient * colour +
             gl_LightSource[0].ambient * colour;
    if (nl > 0.0) {
        c += nl * gl_LightSource[0].diffuse * colour;
        float nh = max(dot(n, gl_LightSource[0].halfVector.xyz), 0.0);
        float shine = gl_FrontMaterial.shininess;
        c += (shine == 0.0 ? 1.0 : pow(nh, shine)) * gl_LightSource[0].specular *
             gl_FrontMaterial.specular;
    }
    c.a = colour.a;
    return clamp(c, 0.0, 1.0);
}
)";

// Has no version line of its own because it is compiled after Lighting_Source, which also supplies
// lit_colour. The vertex number alone says what to fetch: with shift 3, number 21 is instance 2
// (21 >> 3) and vertex 5 (21 & 7), so the position is mesh texel 10, the normal texel 11, and the
// place and colour are instance texels 2 * (first_instance + 2) and the one after.
constexpr const char *Vertex_Source = R"(
uniform samplerBuffer mesh;
uniform samplerBuffer instances;
uniform int shift;
uniform int first_instance;
uniform bool lit;
void main() {
    int instance = gl_VertexID >> shift;
    int v = gl_VertexID & ((1 << shift) - 1);
    int at = 2 * (first_instance + instance);
    vec4 place = texelFetch(instances, at);
    vec4 colour = texelFetch(instances, at + 1);
    vec3 p = place.xyz + place.w * texelFetch(mesh, 2 * v).xyz;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
    gl_FrontColor = lit ? lit_colour(texelFetch(mesh, 2 * v + 1).xyz, colour) : colour;
}
)";

// Passes on the colour interpolated from the vertices. It applies neither texture nor fog, states
// under which lighting_followed answers false.
constexpr const char *Fragment_Source = R"(#version 150 compatibility
void main() {
    gl_FragColor = gl_Color;
}
)";

// An opaque instance as one window-aligned square holding its outline: vertex number
// 4 instance + corner. Its centre's window position, its scale and its colour go to the
// fragments.
constexpr const char *Square_Vertex_Source = R"(#version 150 compatibility
uniform samplerBuffer instances;
uniform int first_instance;
uniform vec2 reach;
uniform vec4 viewport;
flat out vec3 centre;
flat out float scale;
flat out vec4 colour;
void main() {
    int at = 2 * (first_instance + (gl_VertexID >> 2));
    vec4 place = texelFetch(instances, at);
    colour = texelFetch(instances, at + 1);
    scale = place.w;
    vec4 clip = gl_ModelViewProjectionMatrix * vec4(place.xyz, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    centre = vec3(viewport.xy + (ndc.xy * 0.5 + 0.5) * viewport.zw,
                  0.5 * (gl_DepthRange.diff * ndc.z + gl_DepthRange.near + gl_DepthRange.far));
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
    vec2 half_size = place.w * reach + 0.05;
    gl_Position = vec4(ndc.xy + corner * half_size * 2.0 / viewport.zw, ndc.z, 1.0);
}
)";

// The face of the instance's mesh that holds the pixel centre, from the frame's table of
// cells: most cells name the faces on the two sides of the one edge that crosses them (or
// the one face that holds them), the others list the faces the fragment searches. Then its
// depth and colour where the GL would put them: interpolated from its corners at the pixel
// centre. Offsets are window offsets from the instance's centre over its scale.
constexpr const char *Square_Fragment_Source = R"(
uniform samplerBuffer lights;
uniform samplerBuffer mesh;
uniform samplerBuffer faces;
uniform bool lit;
uniform vec2 span;
uniform int grid;
uniform int corners_at;
flat in vec3 centre;
flat in float scale;
flat in vec4 colour;
vec4 corner_colour(int v) {
#ifdef LIGHT_TABLE
    vec3 c = colour.rgb * texelFetch(lights, 2 * v).rgb + texelFetch(lights, 2 * v + 1).rgb;
    return vec4(clamp(c, 0.0, 1.0), colour.a);
#else
    return lit_colour(texelFetch(mesh, 2 * v + 1).xyz, colour);
#endif
}
// The corners' weights at u in the face (each one's edge function, not yet divided by their
// sum), and whether it holds u.
vec3 weights(int f, vec2 u) {
    vec4 ab = texelFetch(faces, corners_at + 3 * f);
    vec2 c = texelFetch(faces, corners_at + 3 * f + 1).xy;
    vec2 a = ab.xy, b = ab.zw;
    return vec3((c.x - b.x) * (u.y - b.y) - (c.y - b.y) * (u.x - b.x),
                (a.x - c.x) * (u.y - c.y) - (a.y - c.y) * (u.x - c.x),
                (b.x - a.x) * (u.y - a.y) - (b.y - a.y) * (u.x - a.x));
}
void main() {
    vec2 u = (gl_FragCoord.xy - centre.xy) / scale;
    ivec2 cell = ivec2(floor((u / span + 1.0) * (0.5 * float(grid))));
    if (any(lessThan(cell, ivec2(0))) || any(greaterThanEqual(cell, ivec2(grid))))
        discard;
    vec4 named = texelFetch(faces, cell.y * grid + cell.x);
    int face = -1;
    if (named.x >= 0.0) {
        int sides = int(named.x);
        face = (dot(named.yz, u) + named.w >= 0.0 ? sides >> 12 : sides & 4095) - 1;
    } else {
        int first = int(-named.x) - 1, count = int(named.y);
        for (int k = 0; k < count; ++k) {
            int f = int(texelFetch(faces, first + (k >> 2))[k & 3]);
            vec3 w = weights(f, u);
            if (min(w.x, min(w.y, w.z)) >= 0.0 && w.x + w.y + w.z > 0.0) {
                face = f;
                break;
            }
        }
    }
    if (face < 0)
        discard;
    vec3 w = weights(face, u);
    w /= w.x + w.y + w.z;
    vec4 depths = texelFetch(faces, corners_at + 3 * face + 1);
    vec4 rest = texelFetch(faces, corners_at + 3 * face + 2);
    gl_FragDepth = centre.z + scale * dot(w, vec3(depths.zw, rest.x));
    if (lit)
        gl_FragColor = w.x * corner_colour(int(rest.y)) + w.y * corner_colour(int(rest.z)) +
                       w.z * corner_colour(int(rest.w));
    else
        gl_FragColor = colour;
}
)";

// The key under which current_program finds the object again among the context's children, so the
// constructor and the search must use the same string.
const char *const Program_Name = "lkrn_gui_kit instance program";

// The shader of its sources one after another (the first with the version); 0 where the GL
// refuses it.
GLuint compile(QOpenGLExtraFunctions &f, GLenum kind, std::initializer_list<const char *> sources) {
    const GLuint s = f.glCreateShader(kind);
    std::vector<const char *> texts(sources);
    // With null lengths the GL reads each text up to its terminator and joins them with nothing
    // between, so each piece must end its own last line and the version directive must come first.
    f.glShaderSource(s, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
    f.glCompileShader(s);
    GLint compiled = 0;
    f.glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return s;
    f.glDeleteShader(s);
    return 0;
}

// A linked program of the two shaders, or 0; the shaders are freed either way.
GLuint link(QOpenGLExtraFunctions &f, GLuint vs, GLuint fs) {
    GLuint program = 0;
    GLint linked = 0;
    // Either shader may be 0 from a failed compile; no program is made then, and the loop below
    // still frees the one that did compile.
    if (vs && fs) {
        program = f.glCreateProgram();
        f.glAttachShader(program, vs);
        f.glAttachShader(program, fs);
        f.glLinkProgram(program);
        f.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // Deleting an attached shader just marks it: the GL keeps it until the program it is attached
    // to goes.
    for (GLuint s : {vs, fs})
        if (s)
            f.glDeleteShader(s);
    if (program && linked != GL_TRUE) {
        f.glDeleteProgram(program);
        program = 0;
    }
    return program;
}

// Kept with its context, which deletes it.
class Instance_Program final : public QObject {
public:
    explicit Instance_Program(QOpenGLContext *context) : QObject(context) {
        // Named before anything is built, so that a context whose build fails still holds a
        // findable object. On OpenGL ES nothing is built and ok stays false, as the sources need
        // the desktop compatibility profile.
        setObjectName(Program_Name);
        if (!context->isOpenGLES())
            build(*context->extraFunctions());
    }
    // ok covers the instance program and the GL errors of the whole build; squares_ok further
    // needs both square programs, and is never true without ok.
    bool ok = false, squares_ok = false;
    GLuint program = 0;
    // Location -1 is one the GL silently ignores when a uniform is set.
    GLint shift = -1, first_instance = -1, lit = -1;
    // The squares' programs: the corners lit from the light texture, and by the normals.
    struct Squares {
        GLuint program = 0;
        // Index 1 is the variant compiled with LIGHT_TABLE, which reads the light texture; index 0
        // computes the light from the mesh's normals.
        GLint first_instance = -1, lit = -1, reach = -1, span = -1, viewport = -1, grid = -1,
              corners_at = -1;
    } squares[2];
    // In texels, not bytes; stays 0 if the build stops before asking for it.
    GLint max_texels = 0;

private:
    void build(QOpenGLExtraFunctions &f) {
        program = link(f, compile(f, GL_VERTEX_SHADER, {Lighting_Source, Vertex_Source}),
                       compile(f, GL_FRAGMENT_SHADER, {Fragment_Source}));
        // Without the instance program the squares are not tried either, and ok stays false.
        if (!program)
            return;
        shift = f.glGetUniformLocation(program, "shift");
        first_instance = f.glGetUniformLocation(program, "first_instance");
        lit = f.glGetUniformLocation(program, "lit");
        // glUniform calls write to the program in use, so each program is made current to set its
        // samplers, and the caller's is put back at the end.
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        f.glUseProgram(program);
        // Sampler units are kept by the program, so setting them once is enough. They must agree
        // with the units draw_programmed binds: mesh on 0, instances on 1.
        f.glUniform1i(f.glGetUniformLocation(program, "mesh"), 0);
        f.glUniform1i(f.glGetUniformLocation(program, "instances"), 1);
        // The loop can only clear this: one refused variant rules out squares altogether, while
        // the instance program stays usable.
        squares_ok = true;
        for (int table = 0; table < 2; ++table) {
            Squares &q = squares[table];
            q.program = link(f, compile(f, GL_VERTEX_SHADER, {Square_Vertex_Source}),
                             compile(f, GL_FRAGMENT_SHADER,
                                     {Lighting_Source, table ? "#define LIGHT_TABLE\n" : "",
                                      Square_Fragment_Source}));
            if (!q.program) {
                squares_ok = false;
                continue;
            }
            const auto at = [&](const char *name) {
                return f.glGetUniformLocation(q.program, name);
            };
            q.first_instance = at("first_instance");
            q.lit = at("lit");
            q.reach = at("reach");
            q.span = at("span");
            q.viewport = at("viewport");
            q.grid = at("grid");
            q.corners_at = at("corners_at");
            f.glUseProgram(q.program);
            // These units match the order of the textures array in draw_squares. A variant that
            // does not use one of the samplers gets location -1 for it, and the call does nothing.
            f.glUniform1i(at("lights"), 0);
            f.glUniform1i(at("instances"), 1);
            f.glUniform1i(at("faces"), 2);
            f.glUniform1i(at("mesh"), 3);
        }
        f.glUseProgram(static_cast<GLuint>(current));
        glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &max_texels);
        // A GL that refused any of it draws by the fixed-function calls.
        ok = glGetError() == GL_NO_ERROR;
        squares_ok = ok && squares_ok;
    }
};

// Programs allowed (tests turn them off to see the fixed-function fall-back).
bool programs_allowed = true;

// Null without a current context, with programs turned off, or where the build failed. A failed
// object stays with its context and is found again, so the sources are not recompiled at each
// call.
Instance_Program *current_program() {
    QOpenGLContext *c = QOpenGLContext::currentContext();
    if (!c || !programs_allowed)
        return nullptr;
    // The class has no Q_OBJECT macro, so the search goes by name among plain QObjects, and the
    // cast relies on no other direct child bearing that name.
    auto *p = static_cast<Instance_Program *>(
        c->findChild<QObject *>(Program_Name, Qt::FindDirectChildrenOnly));
    if (!p) {
        // Errors left by earlier calls are not the program's.
        while (glGetError() != GL_NO_ERROR) {
        }
        p = new Instance_Program(c);
    }
    return p->ok ? p : nullptr;
}

} // namespace

// Takes effect at the next query. Programs already built stay with their contexts and are used
// again once this is turned back on.
void allow_programs(bool on) {
    programs_allowed = on;
}

// The limit applies to one texture, and an instance takes two texels: a limit of 65536 texels
// holds 32768 instances.
bool instance_program(std::size_t texels) {
    const Instance_Program *p = current_program();
    return p && texels <= static_cast<std::size_t>(p->max_texels);
}

// Reads the GL's present state, so the answer holds until that state changes. Whether GL_LIGHTING
// itself is enabled plays no part; the draws take that from their lighting field.
bool lighting_followed() {
    if (!current_program())
        return false;
    // Eight is the least number of lights the GL guarantees, kept if the query writes nothing.
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (GLint i = 1; i < lights; ++i)
        if (glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + i)))
            return false;
    for (GLenum off : {GL_FOG, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
                       GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        if (glIsEnabled(off))
            return false;
    std::array<GLfloat, 4> position{};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position.data());
    GLint two_sided = 0, local = 0, colours = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two_sided);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &colours);
    // A fourth coordinate of 0 marks a directional light. The single-colour mode matters because
    // lit_colour adds the highlight into the one colour it returns.
    return glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_NORMALIZE) && position[3] == 0 && !two_sided &&
           !local && colours == GL_SINGLE_COLOR;
}

// A name of 0 asks for a new object and is written back; a nonzero one is reused, so a refill
// keeps the same texture name. A context must be current.
void texel_buffer(const void *texels, std::size_t count, unsigned &buffer, unsigned &texture) {
    QOpenGLExtraFunctions &f = *QOpenGLContext::currentContext()->extraFunctions();
    if (!buffer)
        f.glGenBuffers(1, &buffer);
    f.glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    // Replaces the whole store at 16 bytes a texel, so 1000 texels take 16000 bytes and nothing of
    // a longer earlier filling remains.
    f.glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(count * sizeof(std::array<float, 4>)),
                   texels, GL_STATIC_DRAW);
    f.glBindBuffer(GL_TEXTURE_BUFFER, 0);
    if (!texture)
        glGenTextures(1, &texture);
    // glTexBuffer works on the texture bound to the active unit, so the binding found there is
    // remembered and put back afterwards.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_BUFFER, &bound);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    f.glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, static_cast<GLuint>(bound));
}

// Without a current context the names are kept, so a later call can still free them. Once freed
// they are 0: a second call does nothing, and texel_buffer would make new ones.
void free_texel_buffer(unsigned &buffer, unsigned &texture) {
    QOpenGLContext *c = QOpenGLContext::currentContext();
    if (!c)
        return;
    if (texture)
        glDeleteTextures(1, &texture);
    if (buffer)
        c->extraFunctions()->glDeleteBuffers(1, &buffer);
    buffer = texture = 0;
}

void draw_programmed(const Instance_Draw &d) {
    Instance_Program *p = current_program();
    if (!p)
        return;
    QOpenGLExtraFunctions &f = *QOpenGLContext::currentContext()->extraFunctions();
    GLint current = 0, unit = 0;
    // The program and the active unit are changed below, so both are read first and restored last.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    f.glUseProgram(p->program);
    f.glUniform1i(p->shift, d.shift);
    f.glUniform1i(p->first_instance, d.first_instance);
    f.glUniform1i(p->lit, d.lighting ? 1 : 0);
    f.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, d.instance_texture);
    f.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_BUFFER, d.mesh_texture);
    // The caller must have the index buffer bound, as the pointer is a byte offset into it: first
    // 6 starts at byte 24. Each index arrives in the shader as gl_VertexID, so the indices
    // themselves carry the instance numbers above the shift.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(std::size_t{d.first} * sizeof(unsigned)));
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    f.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    f.glActiveTexture(static_cast<GLenum>(unit));
    f.glUseProgram(static_cast<GLuint>(current));
}

// Splits lit_colour into the part that scales with the instance's colour and the part that does
// not, so one table serves instances of any colour. Clamping has to wait for the shader, where
// that colour is known.
bool corner_lights(const std::vector<std::array<float, 3>> &normals,
                   std::vector<std::array<float, 4>> &texels) {
    std::array<GLfloat, 4> position{}, ambient{}, diffuse{}, specular{}, scene{}, emission{},
        shine_on{};
    GLfloat shininess = 0;
    GLfloat view[16];
    // The GL returns the light's position in eye coordinates, the space the normals are brought to
    // below, so it needs no further transform.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position.data());
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient.data());
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse.data());
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular.data());
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, scene.data());
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission.data());
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, shine_on.data());
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    using D3 = std::array<double, 3>;
    // A zero vector comes back unchanged instead of being divided by its length.
    const auto unit = [](const D3 &v) {
        const double n = std::hypot(v[0], v[1], v[2]);
        return n > 0 ? D3{v[0] / n, v[1] / n, v[2] / n} : v;
    };
    // Normals go by the inverse transpose of the model-view's upper three rows and columns:
    // its cofactors, the determinant's scale undone by normalising (the squares are drawn
    // only where it is positive, faces keeping their turn).
    const auto at = [&](int row, int column) { return double{view[column * 4 + row]}; };
    double normal_matrix[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the next two rows and columns in cyclic order gives each cofactor its sign
            // without an alternating factor: for r 0, c 1 the result is at(1,2) * at(2,0) -
            // at(1,0) * at(2,2).
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            normal_matrix[r][c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    const D3 light = unit({position[0], position[1], position[2]});
    // A viewer at infinity lies along +z in eye space, so the half vector is the light's direction
    // plus (0, 0, 1), normalised. A light along x gives about (0.707, 0, 0.707).
    const D3 half = unit({light[0], light[1], light[2] + 1});
    texels.resize(2 * normals.size());
    // The strongest channel of the highlight, used to tell whether a doubtful one could be seen at
    // all.
    const double most_specular =
        std::max({double{specular[0]} * shine_on[0], double{specular[1]} * shine_on[1],
                  double{specular[2]} * shine_on[2]});
    // One doubtful corner makes the answer false, but the loop still fills the texels of every
    // normal.
    bool exact = true;
    for (std::size_t v = 0; v < normals.size(); ++v) {
        const auto &m = normals[v];
        D3 n{};
        for (std::size_t r = 0; r < 3; ++r)
            n[r] = normal_matrix[r][0] * m[0] + normal_matrix[r][1] * m[1] +
                   normal_matrix[r][2] * m[2];
        n = unit(n);
        // Left unclamped, since its sign decides whether the diffuse and specular parts count and
        // its size shows how near the terminator the corner lies.
        const double nl = n[0] * light[0] + n[1] * light[1] + n[2] * light[2];
        const double nh = std::max(n[0] * half[0] + n[1] * half[1] + n[2] * half[2], 0.0);
        // Shininess 0 gives full strength at any angle, the same case the shader singles out.
        const double highlight = shininess == 0 ? 1 : std::pow(nh, double{shininess});
        const double shine = nl > 0 ? highlight : 0;
        // The specular part starts where the lamp does: at a corner about as far round, the
        // GL's own rounding decides whether it shows.
        exact = exact && !(std::fabs(nl) < 1e-5 && highlight * most_specular > 1e-3);
        // The shader's corner_colour reads the same pair, 2 * v to multiply by and 2 * v + 1 to
        // add.
        auto &times = texels[2 * v], &plus = texels[2 * v + 1];
        for (std::size_t c = 0; c < 3; ++c) {
            // With scene 0.2, light ambient 0, nl 0.5 and diffuse 0.8 the factor is 0.6, so an
            // instance channel of 0.5 becomes 0.3 before the second texel is added.
            times[c] = static_cast<float>(double{scene[c]} + ambient[c] +
                                          (nl > 0 ? nl * diffuse[c] : 0.0));
            plus[c] = static_cast<float>(emission[c] + shine * specular[c] * shine_on[c]);
        }
        // The fourth components are filler: the shader takes alpha from the instance's colour.
        times[3] = plus[3] = 0;
    }
    return exact;
}

// Can be false while instance_program is true, when a square program did not compile or link.
bool square_program() {
    const Instance_Program *p = current_program();
    return p && p->squares_ok;
}

void draw_squares(const Square_Draw &d) {
    Instance_Program *p = current_program();
    if (!p || !p->squares_ok)
        return;
    QOpenGLExtraFunctions &f = *QOpenGLContext::currentContext()->extraFunctions();
    GLint current = 0, unit = 0;
    GLint port[4];
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // The vertex shader uses the viewport to turn the centre into window coordinates, comparable
    // with gl_FragCoord, and to turn pixel sizes back into clip units.
    glGetIntegerv(GL_VIEWPORT, port);
    // Unlit corners take no light at all.
    const Instance_Program::Squares &q = p->squares[d.table || !d.lighting ? 1 : 0];
    f.glUseProgram(q.program);
    f.glUniform1i(q.first_instance, d.first_instance);
    f.glUniform1i(q.lit, d.lighting ? 1 : 0);
    // Half the square's size is scale * reach plus a margin of 0.05 pixel: scale 4 and reach 2.5
    // give 10.05 pixels each way from the centre.
    f.glUniform2f(q.reach, d.reach[0], d.reach[1]);
    // The table covers offsets from -span to span on each axis. With span 2 and grid 32, an offset
    // of 1 falls in cell 24; fragments outside the table are discarded.
    f.glUniform2f(q.span, d.span[0], d.span[1]);
    f.glUniform4f(q.viewport, static_cast<float>(port[0]), static_cast<float>(port[1]),
                  static_cast<float>(port[2]), static_cast<float>(port[3]));
    // Cells come first in the face texture, row by row. A cell whose x is not negative packs two
    // face numbers, each plus one, in 12 bits apiece: 12293 is 3 * 4096 + 5, naming face 2 on the
    // edge's positive side and face 4 on the other, with 0 for no face. A negative x gives a
    // list's first texel as -x - 1, with its length in y.
    f.glUniform1i(q.grid, d.grid);
    // From here each face takes three texels: two corners' x and y; the third corner's, then two
    // depths; the third depth, then the three mesh vertex numbers.
    f.glUniform1i(q.corners_at, d.corners_at);
    // The place in this array is the texture unit, as set when the programs were built. The light
    // texture matters to the table variant and the mesh texture to the other.
    const unsigned textures[4] = {d.light_texture, d.instance_texture, d.face_texture,
                                  d.mesh_texture};
    for (int i = 3; i >= 0; --i) {
        f.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_BUFFER, textures[i]);
    }
    // Two low bits of an index pick the corner and the rest the instance: index 9 is instance 2 of
    // the run, corner 1, at the right and bottom of its square.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(std::size_t{d.first} * sizeof(unsigned)));
    for (int i = 3; i >= 0; --i) {
        f.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_BUFFER, 0);
    }
    f.glActiveTexture(static_cast<GLenum>(unit));
    f.glUseProgram(static_cast<GLuint>(current));
}

} // namespace lkrn_gui_kit::gl_batch_detail

#include "gui-kit/gl_batch_program.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <GL/gl.h>

#include <array>

namespace lkrn_gui_kit::gl_batch_detail {

namespace {

// Lit as one directional light with the viewer at infinity, the material's ambient and
// diffuse colours the instance's (as the batch's colour material makes them): emission,
// then the scene's and the light's ambient, the diffuse part and, facing the light, the
// specular part with the half vector.
constexpr const char *Vertex_Source = R"(#version 150 compatibility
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
    if (!lit) {
        gl_FrontColor = colour;
        return;
    }
    vec3 n = normalize(gl_NormalMatrix * texelFetch(mesh, 2 * v + 1).xyz);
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
    gl_FrontColor = clamp(c, 0.0, 1.0);
}
)";

constexpr const char *Fragment_Source = R"(#version 150 compatibility
void main() {
    gl_FragColor = gl_Color;
}
)";

const char *const Program_Name = "lkrn_gui_kit instance program";

// Kept with its context, which deletes it.
class Instance_Program final : public QObject {
public:
    explicit Instance_Program(QOpenGLContext *context) : QObject(context) {
        setObjectName(Program_Name);
        if (!context->isOpenGLES())
            build(*context->extraFunctions());
    }
    bool ok = false;
    GLuint program = 0;
    GLint shift = -1, first_instance = -1, lit = -1;
    GLint max_texels = 0;

private:
    void build(QOpenGLExtraFunctions &f) {
        const GLuint vs = compile(f, GL_VERTEX_SHADER, Vertex_Source);
        const GLuint fs = compile(f, GL_FRAGMENT_SHADER, Fragment_Source);
        if (vs && fs) {
            program = f.glCreateProgram();
            f.glAttachShader(program, vs);
            f.glAttachShader(program, fs);
            f.glLinkProgram(program);
            GLint linked = 0;
            f.glGetProgramiv(program, GL_LINK_STATUS, &linked);
            ok = linked == GL_TRUE;
        }
        for (GLuint s : {vs, fs})
            if (s)
                f.glDeleteShader(s);
        if (!ok) {
            if (program)
                f.glDeleteProgram(program);
            program = 0;
            return;
        }
        shift = f.glGetUniformLocation(program, "shift");
        first_instance = f.glGetUniformLocation(program, "first_instance");
        lit = f.glGetUniformLocation(program, "lit");
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        f.glUseProgram(program);
        f.glUniform1i(f.glGetUniformLocation(program, "mesh"), 0);
        f.glUniform1i(f.glGetUniformLocation(program, "instances"), 1);
        f.glUseProgram(static_cast<GLuint>(current));
        glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &max_texels);
        // A GL that refused any of it draws by the fixed-function calls.
        ok = glGetError() == GL_NO_ERROR;
    }
    static GLuint compile(QOpenGLExtraFunctions &f, GLenum kind, const char *source) {
        const GLuint s = f.glCreateShader(kind);
        f.glShaderSource(s, 1, &source, nullptr);
        f.glCompileShader(s);
        GLint compiled = 0;
        f.glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
        if (compiled == GL_TRUE)
            return s;
        f.glDeleteShader(s);
        return 0;
    }
};

// Programs allowed (tests turn them off to see the fixed-function fall-back).
bool programs_allowed = true;

Instance_Program *current_program() {
    QOpenGLContext *c = QOpenGLContext::currentContext();
    if (!c || !programs_allowed)
        return nullptr;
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

void allow_programs(bool on) {
    programs_allowed = on;
}

bool instance_program(std::size_t texels) {
    const Instance_Program *p = current_program();
    return p && texels <= static_cast<std::size_t>(p->max_texels);
}

bool lighting_followed() {
    if (!current_program())
        return false;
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
    return glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_NORMALIZE) && position[3] == 0 && !two_sided &&
           !local && colours == GL_SINGLE_COLOR;
}

void texel_buffer(const void *texels, std::size_t count, unsigned &buffer, unsigned &texture) {
    QOpenGLExtraFunctions &f = *QOpenGLContext::currentContext()->extraFunctions();
    if (!buffer)
        f.glGenBuffers(1, &buffer);
    f.glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    f.glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(count * sizeof(std::array<float, 4>)),
                   texels, GL_STATIC_DRAW);
    f.glBindBuffer(GL_TEXTURE_BUFFER, 0);
    if (!texture)
        glGenTextures(1, &texture);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_BUFFER, &bound);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    f.glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, static_cast<GLuint>(bound));
}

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
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(std::size_t{d.first} * sizeof(unsigned)));
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    f.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    f.glActiveTexture(static_cast<GLenum>(unit));
    f.glUseProgram(static_cast<GLuint>(current));
}

} // namespace lkrn_gui_kit::gl_batch_detail

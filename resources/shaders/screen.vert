layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;

out vec2 uv;

void main() {
    gl_Position = toClipSpace(position);
    uv = texCoord;
}

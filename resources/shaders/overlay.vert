uniform vec2 targetSize;

layout(location = 0) in vec2 pixel;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 brush;

out vec2 uv;
flat out vec4 ink;

void main() {
    gl_Position = vec4(pixel / targetSize * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
    uv = texCoord;
    ink = brush;
}

layout(location = 0) in vec2 corner;

out vec2 uv;

void main() {
    gl_Position = vec4(corner * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
    uv = corner;
}

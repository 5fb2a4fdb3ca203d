layout(location = 0) in vec3 position;
layout(location = 1) in vec4 shadedColour;

centroid out vec4 shade;

void main() {
    gl_Position = toClipSpace(position);
    shade = shadedColour;
}

// A light band swept across a picture: _TimeController moves it from off the left edge (0) to off the
// right edge (1); _Width is its width in picture widths, 0 for none.
// PICTURE is the picture's colour at uv: the source image for a full-screen pass; a UI picture's renderer
// defines it as the colour the picture is drawn with.
uniform float _Width;
uniform float _TimeController;
#ifndef PICTURE
#define PICTURE texture(_MainTex, uv)
#endif
#pass
void main() {
  vec4 picture = PICTURE;
  float along = uv.x + (uv.y - 0.5) * 0.4;  // leaning band
  float centre = mix(-_Width, 1.0 + _Width, _TimeController);
  float band = _Width > 0.0 ? 1.0 - smoothstep(0.0, _Width * 0.5, abs(along - centre)) : 0.0;
  fragColor = vec4(picture.rgb + vec3(band * 0.6) * picture.a, picture.a);
}
